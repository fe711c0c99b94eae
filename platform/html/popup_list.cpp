#include "platform/html/popup_list.h"

#include "platform/html/widget_support.h"

#include <algorithm>

namespace html {
namespace {

// The list's item that holds the target, unless it is disabled.
element item_holding(const element& popup, const element& target) {
    // The nearest "li" around the target counts only inside this popup and when it is not
    // disabled.
    const element item = target.closest("li");
    return item && popup.is_ancestor_of(item) && !item.has_state(state_disabled) ? item : element();
}

}  // namespace

// Disabled items are left out, so keys and Home/End never land on them.
std::vector<element> popup_list_items(const element& popup) {
    std::vector<element> items;
    for (const auto& item : popup.select_all("li"))
        if (!item.has_state(state_disabled)) items.push_back(item);
    return items;
}

void mark_popup_item(const element& popup, const element& item) {
    // Only items whose current state actually changes are touched, which avoids needless
    // re-styles.
    for (const auto& other : popup.select_all("li"))
        if (other != item && other.has_state(state_current)) other.set_state(0, state_current);
    if (item && !item.has_state(state_current)) item.set_state(state_current, 0);
}

bool popup_list_key(const element& popup, const key_params& params, const std::function<void(const element&)>& pick) {
    if (params.type != key_event::down) return false;
    const std::vector<element> items = popup_list_items(popup);
    auto marked = std::find_if(items.begin(), items.end(), [](const element& item) { return item.has_state(state_current); });
    const bool none = marked == items.end();
    switch (params.key_code) {
    case vk::up:
    case vk::down:
        if (items.empty()) return true;
        // With nothing marked, Down starts at the first item and Up at the last. At either end the
        // mark stays where it is.
        if (none)
            marked = params.key_code == vk::down ? items.begin() : items.end() - 1;
        else if (params.key_code == vk::down && marked + 1 != items.end())
            ++marked;
        else if (params.key_code == vk::up && marked != items.begin())
            --marked;
        mark_popup_item(popup, *marked);
        return true;
    case vk::home:
    case vk::end:
        if (!items.empty()) mark_popup_item(popup, params.key_code == vk::home ? items.front() : items.back());
        return true;
    case vk::enter:
    case vk::space:
        // Enter or Space with no mark closes the list without picking anything.
        if (none)
            popup.hide_popup();
        else
            pick(*marked);
        return true;
    case vk::escape:
        popup.hide_popup();
        return true;
    case vk::tab:
        popup.hide_popup();
        // Not taken, so the focus can move on after the list closes.
        return false;
    default:
        return true;  // the list keeps every other key while it is open
    }
}

bool popup_list_mouse(const element& popup, const mouse_params& params, const std::function<void()>& open,
                      const std::function<void(const element&)>& pick) {
    if (params.is_sinking) return false;
    const bool in_popup = popup.is_ancestor_of(params.target);
    if (params.type == mouse_event::move && in_popup) {
        // Hovering over a disabled item or a gap keeps the existing mark.
        if (const element item = item_holding(popup, params.target)) mark_popup_item(popup, item);
    }
    // A release inside the list is always taken, even when it lands outside any item. Only an item
    // under the pointer is picked.
    if (main_button_event(params, mouse_event::up) && in_popup) {
        if (const element item = item_holding(popup, params.target)) pick(item);
        return true;
    }
    if (!main_button_event(params, mouse_event::down)) return false;
    // A main-button press outside the list toggles it. A press inside the list is taken and does
    // nothing, so picking waits for the release.
    if (!in_popup) {
        if (popup.is_popup_shown())
            popup.hide_popup();
        else
            open();
    }
    return true;
}

}  // namespace html
