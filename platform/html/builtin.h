#pragma once
// The layer's built-in widgets, found by the behavior name a style sheet gives.

#include <memory>
#include <string>

#include "platform/html/events.h"

namespace html {

// A new widget for the name ("button", "hyperlink", "checkbox", "radio", "dropdown-select", "select",
// "popup-menu", "popup-selector", "decimal", "progress", "slider"), or null.
std::shared_ptr<event_handler> make_builtin_widget(const std::string& name);

}  // namespace html
