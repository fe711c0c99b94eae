#pragma once
// CSS outlines ("outline", "outline-width", "outline-style" solid, dotted or dashed,
// "outline-color", "outline-offset"), which litehtml does not draw. They take no room and
// are drawn over the page after everything else, clipped by the ancestors that hide their
// overflow; the style sheets use them for the keyboard focus (:focus).

#include <cairo.h>

#include <functional>

#include "platform/html/element.h"

namespace html {

// Draws the outlines of the visible elements of the subtree, with `top`'s page laid out.
// Subtrees for which `skip` answers true are left out (popups drawn later on their own).
void draw_outlines(cairo_t* cr, const element& top, const std::function<bool(const element&)>& skip);

}  // namespace html
