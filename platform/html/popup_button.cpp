#include "platform/html/popup_button.h"

#include "platform/html/popup_list.h"
#include "platform/html/widget_support.h"

namespace html {

// A child "menu" or "popup" wins. Only a selector also looks at the sibling right after it, and
// only when that sibling is a "menu". Returns an empty element when none is found.
element popup_button::popup_of(const element& self) const {
    for (const auto& child : self.children())
        if (child.tag() == "menu" || child.tag() == "popup") return child;
    if (m_kind == kind::selector) {
        auto siblings = self.parent().children();
        for (size_t i = 0; i + 1 < siblings.size(); ++i)
            if (siblings[i] == self && siblings[i + 1].tag() == "menu") return siblings[i + 1];
    }
    return {};
}

void popup_button::attached(const element& self) {
    // Marks the checked item as soon as the handler is attached, so :checked holds from the load
    // on.
    if (m_kind == kind::selector) mark_current(self);
}

void popup_button::mark_current(const element& self) const {
    const std::wstring current = self.attribute_or("value", L"");
    if (element popup = popup_of(self))
        for (const auto& item : popup.select_all("li"))
            item_value(item) == current ? item.set_state(state_checked, 0) : item.set_state(0, state_checked);
}

void popup_button::set_choice(const element& self, const std::wstring& choice, const std::wstring& text) const {
    self.set_attribute("value", choice);
    if (self.children().empty()) self.set_inner_text(text);  // a child menu keeps the markup as it is
    mark_current(self);
}

void popup_button::pick(const element& self, const element& item) const {
    // The popup is closed before the event is raised, so a listener already sees it closed.
    popup_of(self).hide_popup();
    if (m_kind == kind::menu) {
        // A menu holds no value. The item is the target and the button the source.
        item.send_event(menu_item_click, 0, self);
        return;
    }
    set_choice(self, item_value(item), item.inner_text());
    self.send_event(select_selection_changed, 0, self);
}

void popup_button::open(const element& self, const element& popup, bool by_key) const {
    show_popup_next_to(self, popup, self.attribute("align-popup") == L"top");
    // The list starts marked at the current choice; a menu opened by a key at its first item.
    const auto items = popup_list_items(popup);
    element start;
    // The loop keeps the last checked item. When nothing is checked and no start is set, marking
    // an empty element clears every mark.
    for (const auto& item : items)
        if (item.has_state(state_checked)) start = item;
    if (!start && by_key && m_kind == kind::menu && !items.empty()) start = items.front();
    mark_popup_item(popup, start);
}

bool popup_button::on_mouse(const element& self, mouse_params& params) {
    element popup = popup_of(self);
    if (!popup) return false;
    return popup_list_mouse(popup, params, [&] { open(self, popup, false); },
                            [&](const element& item) { pick(self, item); });
}

bool popup_button::on_key(const element& self, key_params& params) {
    // Only key-down in the bubbling phase aimed at the button itself is handled, so keys meant for
    // descendants pass through.
    if (params.is_sinking || params.type != key_event::down || params.target != self) return false;
    element popup = popup_of(self);
    if (popup && popup.is_popup_shown())
        return popup_list_key(popup, params, [&](const element& item) { pick(self, item); });
    if (params.key_code != vk::space && params.key_code != vk::enter && params.key_code != vk::down) return false;
    // Space, Enter or Down are taken even when there is no popup to open.
    if (popup) open(self, popup, true);
    return true;
}

bool popup_button::on_method(const element& self, method call, value& data) {
    if (m_kind != kind::selector) return false;
    if (call == method::get_value) {
        data = value::from_string(self.attribute_or("value", L""));
        return true;
    }
    // Any call other than get_value sets the value. The shown text is the inner text of the last
    // item whose value matches, else the value itself.
    std::wstring choice = data.to_text(), text = choice;
    if (element popup = popup_of(self))
        for (const auto& item : popup.select_all("li"))
            if (item_value(item) == choice) text = item.inner_text();
    set_choice(self, choice, text);
    return true;
}

}  // namespace html
