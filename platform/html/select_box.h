#pragma once
// Drop-down select: shows the chosen option's text and a drop-down arrow; a press, Space or
// Enter opens the options as a popup (upward when there is no room below), which takes the
// keys of popup_list.h; while it is closed Up and Down choose the option before or after. A
// pick sets the value and text, closes the popup and raises select-selection-changed. List: options shown in place; a click
// selects one (checked state) and raises the same event. The value of both is the chosen
// option's "value" (else its text), an int when it is a whole number; setting it raises nothing.

#include <string>
#include <vector>

#include "platform/html/events.h"

namespace html {

class drop_down_select : public event_handler {
public:
    drop_down_select() : event_handler(handle_mouse | handle_key | handle_draw | handle_method_call) {}
    void attached(const element& self) override;
    bool on_mouse(const element& self, mouse_params& params) override;
    bool on_key(const element& self, key_params& params) override;
    bool on_draw(const element& self, draw_params& params) override;
    bool on_method(const element& self, method call, value& data) override;

private:
    void choose(const element& self, size_t index) const;
    void open(const element& self, const element& popup) const;
    void pick(const element& self, const element& item);
    std::vector<std::wstring> m_values;
    size_t m_current = 0;
};

class list_box : public event_handler {
public:
    list_box() : event_handler(handle_mouse | handle_key | handle_method_call) {}
    void attached(const element& self) override;
    bool on_mouse(const element& self, mouse_params& params) override;
    bool on_key(const element& self, key_params& params) override;
    bool on_method(const element& self, method call, value& data) override;
};

}  // namespace html
