#pragma once
// Push button: button-press on the press, button-click on a release inside the element
// (or Space/Enter while focused). Hyperlink: the same, raising hyperlink-click; it never
// navigates or fetches anything. Hover and pressed looks come from :hover and :active.

#include "platform/html/events.h"

namespace html {

class button : public event_handler {
public:
    enum class kind { push, link };
    explicit button(kind which) : event_handler(handle_mouse | handle_key), m_kind(which) {}
    bool on_mouse(const element& self, mouse_params& params) override;
    bool on_key(const element& self, key_params& params) override;

private:
    void activate(const element& self);
    kind m_kind;
    bool m_pressed = false;
};

}  // namespace html
