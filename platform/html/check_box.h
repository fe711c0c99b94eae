#pragma once
// Checkbox and radio button: a click toggles (radio: sets) the checked state and raises
// button-state-changed; the value is a bool; setting the value raises nothing. Radios of the
// same "name" attribute uncheck each other. A label inside the element is drawn as its text
// with the mark on its left, in the room of the element's left padding (the default style of
// widget elements leaves it).

#include "platform/html/events.h"

namespace html {

class check_box : public event_handler {
public:
    enum class kind { checkbox, radio };
    explicit check_box(kind which) : event_handler(handle_mouse | handle_key | handle_draw | handle_method_call), m_kind(which) {}
    void attached(const element& self) override;
    bool on_mouse(const element& self, mouse_params& params) override;
    bool on_key(const element& self, key_params& params) override;
    bool on_draw(const element& self, draw_params& params) override;
    bool on_method(const element& self, method call, value& data) override;

private:
    void set_checked(const element& self, bool checked) const;
    void user_toggle(const element& self) const;
    kind m_kind;
    bool m_pressed = false;
};

}  // namespace html
