#pragma once
// Decimal number input: typed digits, a point and a minus edit the text at the caret (a typed
// comma is taken as the point and shown as one; Left, Right, Home, End, Backspace, Delete move
// and erase); Ctrl+A selects the whole text, which the next typed character or erasing key
// replaces; Up and Down add or take "step"; Enter or losing the focus commits: the number is
// kept within "minvalue"/"maxvalue" (or "min"/"max"), written with the step's count of
// decimals, and edit-value-changed is raised when it changed. Text that is not a number (two
// separators, say) returns to the number in use. The value is a float, or undefined while the
// text is empty.

#include <optional>
#include <string>

#include "platform/html/events.h"

namespace html {

class decimal_input : public event_handler {
public:
    decimal_input() : event_handler(handle_key | handle_focus | handle_draw | handle_method_call) {}
    void attached(const element& self) override;
    bool on_key(const element& self, key_params& params) override;
    bool on_focus(const element& self, focus_params& params) override;
    bool on_draw(const element& self, draw_params& params) override;
    bool on_method(const element& self, method call, value& data) override;

private:
    void commit(const element& self);
    void show(const element& self, std::optional<double> number);
    double limited(const element& self, double number) const;
    // Erases the selected text, if any; false when nothing was selected.
    bool erase_selection();

    std::wstring m_text;
    size_t m_caret = 0;
    size_t m_anchor = 0;  // the selection's other end; equal to the caret when nothing is selected
    std::optional<double> m_value;
    int m_decimals = 0;
};

}  // namespace html
