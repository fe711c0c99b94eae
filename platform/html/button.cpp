/*
 * Handles mouse and keyboard for push buttons and hyperlinks, turning a press followed by a
 * release inside the element into a click event. The press captures the mouse so the release
 * arrives even if the pointer has left the element. m_pressed ties each release to a press this
 * handler saw.
 */
#include "platform/html/button.h"

#include "platform/html/widget_support.h"

namespace html {

bool button::on_mouse(const element& self, mouse_params& params) {
    if (main_button_event(params, mouse_event::down)) {
        self.set_capture();
        m_pressed = true;
        if (m_kind == kind::push) self.send_event(button_press, 0, self);
        return true;
    }
    // A release counts only after this handler's own press. The click fires only when the pointer
    // is still inside the border box, so dragging off cancels it.
    if (main_button_event(params, mouse_event::up) && m_pressed) {
        m_pressed = false;
        element::release_capture(self);
        auto box = self.location(box::border, relative_to::view);
        if (box && box->contains(params.view_x, params.view_y)) activate(self);
        return true;
    }
    return false;
}

bool button::on_key(const element& self, key_params& params) {
    // Reacts only to key-down on the bubbling pass, and only when this element itself is the
    // target.
    if (params.is_sinking || params.type != key_event::down || params.target != self) return false;
    if (params.key_code != vk::space && params.key_code != vk::enter) return false;
    if (m_kind == kind::push) self.send_event(button_press, 0, self);
    activate(self);
    return true;
}

void button::activate(const element& self) {
    self.send_event(m_kind == kind::link ? hyperlink_click : button_click, 0, self);
}

}  // namespace html
