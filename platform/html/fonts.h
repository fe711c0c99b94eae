#pragma once
// Pango font descriptions from CSS font properties, shared by the page's text and by the
// text that behaviors draw.

#include <pango/pango.h>

#include <string>

namespace html {

// `families` is a CSS family list ("Trebuchet MS", sans-serif); size in pixels; weight
// 100..900; the caller frees the result with pango_font_description_free.
PangoFontDescription* make_font_description(const std::string& families, int size_px, int weight, bool italic);
int css_font_weight(const char* text);

}  // namespace html
