#pragma once
// The layer's built-in widgets, found by the behavior name a style sheet gives.

#include <memory>
#include <string>

#include "platform/html/events.h"

namespace html {

// A new widget for the name ("button", "checkbox", "radio", "hyperlink", "dropdown-select",
// "popup-selector", "popup-menu", "decimal", "progress", "select", "slider", "edit"), or null.
std::shared_ptr<event_handler> make_builtin_widget(const std::string& name);

}  // namespace html
