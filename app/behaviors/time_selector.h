#pragma once
// The time fields ("time_selector"): show a time in milliseconds as hh:mm:ss.mmm and let the
// user edit it digit by digit with the keyboard, the mouse wheel and the field's two spin
// buttons (children of the classes "time_selector_plus" and "time_selector_minus"), within
// the field's limits. Every change of the time is announced with a value-changed event to
// the field itself.
//
// A field's state is its attributes, whole decimal numbers: "time", "time_min", "time_max"
// (when the minimum exceeds the maximum, the minimum wins) and "focus": 1 to 9 the digit
// being edited (highlighted), its negative while the field does not have the keyboard focus,
// 0 never focused. One instance serves every field and keeps only the digit layout, measured
// once. UI thread only.

#include <array>
#include <string>

#include "platform/html/events.h"
#include "platform/html/graphics.h"

class time_selector : public html::event_handler {
public:
    time_selector();

    bool on_draw(const html::element& self, html::draw_params& params) override;
    bool on_mouse(const html::element& self, html::mouse_params& params) override;
    bool on_key(const html::element& self, html::key_params& params) override;
    bool on_focus(const html::element& self, html::focus_params& params) override;
    bool on_event(const html::element& self, html::behavior_params& params) override;

private:
    // The text drawn one character at a time, each in a cell of its own width plus the extra
    // spacing; all positions in pixels from the left of the field's content box.
    struct digit_layout {
        int digit_width = 0;                   // cell of a digit
        int text_height = 0;
        std::array<int, 12> character_left{};  // where each character of hh:mm:ss.mmm is drawn
        std::array<int, 9> right_edges{};      // right edge of each digit's highlight
    };

    const digit_layout& layout_for(const html::element& self);

    bool m_measured = false;
    digit_layout m_layout;
};
