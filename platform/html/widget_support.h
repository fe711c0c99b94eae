#pragma once
// Small pieces the built-in widgets share.

#include <optional>
#include <string>

#include "platform/html/element.h"
#include "platform/html/events.h"
#include "platform/html/value.h"

namespace html {

// An option's or a list item's value text: its "value" attribute, else its text.
inline std::wstring item_value(const element& item) { return item.attribute("value").value_or(item.inner_text()); }
// An option's value: a whole number as an int, any other text as a string.
value option_value(const std::wstring& text);
// A number attribute read in the C locale; nothing when absent or not a number.
std::optional<double> number_attribute(const element& el, const std::string& name);
// Shows the popup under the anchor's border box, or above it when asked or when there is no
// room below.
void show_popup_next_to(const element& anchor, const element& popup, bool above);
// True when the mouse event is the release or press of the main button.
inline bool main_button_event(const mouse_params& params, mouse_event type) {
    return params.type == type && (params.buttons & main_button) && !params.is_sinking;
}
// The text of a number in the C locale with the given count of decimals.
std::wstring format_number(double number, int decimals);

}  // namespace html
