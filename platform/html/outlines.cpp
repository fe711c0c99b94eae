/*
 * Reads each element's outline properties from its style and strokes them over the drawn page.
 * draw_outlines walks the subtree with an explicit stack; outline_of combines the shorthand with
 * the longhands, and draw_outline strokes a rectangle outside the border box, clipped to what
 * visible_area leaves after intersecting with every ancestor whose overflow is not visible. Widths
 * and offsets are clamped to ±64 px before use.
 */
#include "platform/html/outlines.h"

#include <html.h>
#include <document.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/html/lengths.h"

namespace html {
namespace {

enum class line { none, solid, dotted, dashed };

// The defaults are width 3 as for "medium" and no line, so nothing is drawn unless a style names a
// line.
struct outline_style {
    int width = 3;  // "medium"
    line kind = line::none;
    std::optional<litehtml::web_color> colour;  // none: the element's text colour
    int offset = 0;
};

bool is_length(const std::string& word) {
    return !word.empty() && (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-' || word[0] == '.');
}

int length_of(const std::string& word) {
    if (word == "thin") return 1;
    if (word == "thick") return 5;
    if (word == "medium") return 3;
    // strtol reads only the leading integer and ignores the unit: "2px" gives 2, "-3px" gives -3,
    // "1.5px" gives 1.
    return static_cast<int>(std::clamp(std::strtol(word.c_str(), nullptr, 10), -64L, 64L));
}

// Answers nullopt for a word that is no line style, so read_part can try it as a colour next.
std::optional<line> line_of(const std::string& word) {
    if (word == "none" || word == "hidden") return line::none;
    if (word == "dotted") return line::dotted;
    if (word == "dashed") return line::dashed;
    // Every other line style is drawn solid.
    for (const char* solid : {"solid", "double", "groove", "ridge", "inset", "outset"})
        if (word == solid) return line::solid;
    return std::nullopt;
}

// Each word is tried as a width, then as a line style, and otherwise as a colour; "invert" and
// "currentcolor" leave the colour unset, so the text colour is used.
void read_part(outline_style& style, const std::string& word, litehtml::document_container* container) {
    if (word == "thin" || word == "medium" || word == "thick" || is_length(word))
        style.width = length_of(word);
    else if (auto kind = line_of(word))
        style.kind = *kind;
    else if (word != "invert" && word != "currentcolor")
        style.colour = litehtml::web_color::from_string(word.c_str(), container);
}

outline_style outline_of(const litehtml::element& node, litehtml::document_container* container) {
    outline_style style;
    auto property = [&](const char* name) { return node.get_style_property(name, false, nullptr); };
    // The shorthand is read first so that each longhand then overrides its part.
    if (const char* shorthand = property("outline")) {
        std::istringstream words(shorthand);
        for (std::string word; words >> word;) read_part(style, word, container);
    }
    if (const char* width = property("outline-width")) style.width = length_of(width);
    // An unknown value here turns the outline off, whereas in the shorthand an unknown word is
    // read as a colour.
    if (const char* kind = property("outline-style")) style.kind = line_of(kind).value_or(line::none);
    if (const char* colour = property("outline-color")) read_part(style, colour, container);
    if (const char* offset = property("outline-offset")) style.offset = length_of(offset);
    return style;
}

// The part of the view that the ancestors hiding their overflow leave to the element.
std::optional<rect> visible_area(const element& el, rect area) {
    // Each clipping ancestor narrows the area to its border box. Example: area (0,0,100,100) and
    // ancestor box (50,20,200,40) leave (50,20,50,40); an ancestor without a location hides the
    // outline.
    for (element cur = el.parent(); cur; cur = cur.parent()) {
        if (cur.node()->get_overflow() == litehtml::overflow_visible) continue;
        auto box = cur.location(box::border, relative_to::view);
        if (!box) return std::nullopt;
        const int left = std::max(area.left, box->left), top = std::max(area.top, box->top);
        const int right = std::min(area.right(), box->right()), bottom = std::min(area.bottom(), box->bottom());
        if (right <= left || bottom <= top) return std::nullopt;
        area = {left, top, right - left, bottom - top};
    }
    return area;
}

void draw_outline(cairo_t* cr, const element& el, const outline_style& style) {
    auto box = el.location(box::border, relative_to::view);
    if (!box || style.width <= 0) return;
    // The outline lies outside the border box by offset plus width. Example: box (10,10,20,20),
    // width 2, offset 1: grow 3, outer (7,7,26,26); a negative offset can shrink it to nothing.
    const int grow = style.offset + style.width;
    const rect outer{box->left - grow, box->top - grow, box->width + 2 * grow, box->height + 2 * grow};
    if (outer.width <= 0 || outer.height <= 0) return;
    auto area = visible_area(el, outer);
    if (!area) return;
    litehtml::web_color colour = style.colour.value_or(el.node()->get_color("color", true, litehtml::web_color(0, 0, 0)));
    // Saved and restored so the clip, dash and antialias settings do not reach later drawing.
    cairo_save(cr);
    cairo_rectangle(cr, area->left, area->top, area->width, area->height);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, colour.alpha / 255.0);
    cairo_set_line_width(cr, style.width);
    // Without antialiasing whole-pixel lines land on whole pixels.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    if (style.kind != line::solid) {
        // One dash entry makes dash and gap equal: width long for dotted, three widths for dashed.
        const double dash = style.kind == line::dotted ? style.width : 3.0 * style.width;
        cairo_set_dash(cr, &dash, 1, 0);
    }
    const double half = style.width / 2.0;
    // The stroke is centred on a path inset by half the width so its outer edge lies on outer: for
    // (7,7,26,26) and width 2 the path is (8,8,24,24).
    cairo_rectangle(cr, outer.left + half, outer.top + half, outer.width - style.width, outer.height - style.width);
    cairo_stroke(cr);
    cairo_restore(cr);
}

}  // namespace

void draw_outlines(cairo_t* cr, const element& top, const std::function<bool(const element&)>& skip) {
    auto doc = top.node() ? top.node()->get_document() : nullptr;
    if (!cr || !doc) return;
    litehtml::document_container* container = doc->container();
    // Walked by hand, so that a skipped element's subtree is left out.
    std::vector<element> pending{top};
    while (!pending.empty()) {
        element el = pending.back();
        pending.pop_back();
        // top itself is drawn even when skip would answer true; a skipped element's children are
        // never pushed.
        if (el != top && skip(el)) continue;
        outline_style style = outline_of(*el.node(), container);
        if (style.kind != line::none) draw_outline(cr, el, style);
        auto children = el.children();
        // Reversed so children pop in document order; an ancestor's outline is drawn before its
        // descendants', which paint over it.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

}  // namespace html
