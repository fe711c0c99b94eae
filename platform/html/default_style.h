#pragma once
// The layer's default style sheet: the usual display of HTML elements, and the binding of
// standard elements to the built-in widgets through the `behavior` property.

namespace html {
extern const char* const default_style_sheet;
}
