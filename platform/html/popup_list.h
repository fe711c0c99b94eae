#pragma once
// The items of an open popup list (a drop-down's options, a popup menu or selector), used as
// a GTK combo box's list is: one item carries the mark (the current state, :current); Up and
// Down move it (Home and End to the first and last item), the pointer moves it to the item
// under it, Enter or Space picks the marked item, Escape closes the list without a change
// and Tab closes it and lets the focus move on. Items are the list's `li` elements that are
// not disabled.

#include <functional>
#include <vector>

#include "platform/html/element.h"
#include "platform/html/events.h"

namespace html {

std::vector<element> popup_list_items(const element& popup);
// Marks the item (none: no item) and clears the mark of every other.
void mark_popup_item(const element& popup, const element& item);
// A key for the shown popup; answers whether it was taken. `pick` gets the marked item.
bool popup_list_key(const element& popup, const key_params& params, const std::function<void(const element&)>& pick);
// The pointer on the list's owner: a move over the shown list marks the item under it; a
// press of the main button outside the list opens it (`open`) or closes it, and one inside it
// is taken; a release inside it picks the item under it (`pick`). Answers whether the event
// was taken.
bool popup_list_mouse(const element& popup, const mouse_params& params, const std::function<void()>& open,
                      const std::function<void(const element&)>& pick);

}  // namespace html
