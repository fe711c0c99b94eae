#pragma once
// Lengths read from litehtml's boxes, clamped before the layer computes with them. litehtml
// turns a page's lengths into int and wraps round on extreme ones (a position of 2^31 px), so
// any int may come back; clamped to ±largest_length, sums of a few lengths stay within int.

#include <html.h>

#include <algorithm>

namespace html {

inline constexpr int largest_length = 1 << 24;
// Larger fonts show nothing a window could hold; Pango's sizes are int in 1/1024 px.
inline constexpr int largest_font_size = 4096;

inline int clamp_length(int length) { return std::clamp(length, -largest_length, largest_length); }

// a + b for lengths of any size, clamped.
inline int add_lengths(int a, int b) { return clamp_length(clamp_length(a) + clamp_length(b)); }

inline litehtml::position clamp_box(const litehtml::position& box) {
    return litehtml::position(clamp_length(box.x), clamp_length(box.y), clamp_length(box.width),
                              clamp_length(box.height));
}

inline litehtml::margins clamp_box(litehtml::margins frame) {
    for (int* side : {&frame.left, &frame.right, &frame.top, &frame.bottom}) *side = clamp_length(*side);
    return frame;
}

// The element's padding and border together on each side, clamped.
inline litehtml::margins clamped_frame(const litehtml::element& node) {
    const litehtml::margins padding = clamp_box(node.get_paddings()), borders = clamp_box(node.get_borders());
    litehtml::margins frame;
    frame.left = padding.left + borders.left;
    frame.right = padding.right + borders.right;
    frame.top = padding.top + borders.top;
    frame.bottom = padding.bottom + borders.bottom;
    return frame;
}

}  // namespace html
