#pragma once
// Popup menu and popup selector: a press opens the element's `menu` (its child, or for a
// selector also the next sibling) as a popup below it, or above it with align-popup="top" or
// when there is no room below; a second press closes it. Space, Enter or Down open it from
// the keyboard, and the open list takes the keys of popup_list.h. Picking an item closes the popup;
// a menu then raises menu-item-click with the item as target and the button as source; a
// selector takes the item's "value" (else its text) as its value and text and raises
// select-selection-changed. A selector's item whose value it holds has the checked state
// (:checked), from the load on, after a pick and after its value is set.

#include "platform/html/events.h"

namespace html {

class popup_button : public event_handler {
public:
    enum class kind { menu, selector };
    explicit popup_button(kind which) : event_handler(handle_mouse | handle_key | handle_method_call), m_kind(which) {}
    void attached(const element& self) override;
    bool on_mouse(const element& self, mouse_params& params) override;
    bool on_key(const element& self, key_params& params) override;
    bool on_method(const element& self, method call, value& data) override;

private:
    element popup_of(const element& self) const;
    void open(const element& self, const element& popup, bool by_key) const;
    void pick(const element& self, const element& item) const;
    void set_choice(const element& self, const std::wstring& choice, const std::wstring& text) const;
    void mark_current(const element& self) const;
    kind m_kind;
};

}  // namespace html
