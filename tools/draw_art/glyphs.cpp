/*
 * Draws the button glyphs as cairo paths in the current source colour. Shared helpers do the
 * common work: stroke_path strokes with round caps and joins, fill_rounded_path fills a shape and
 * then strokes its edge, and play_triangle and bracket serve the play, preview and bracket glyphs.
 * Sizes are rounded to whole pixels, and stroke centres go through on_grid so that stroke edges
 * fall on pixel boundaries. Each glyph that strokes sets its own line width first.
 */
#include "tools/draw_art/glyphs.h"

#include <cmath>
#include <numbers>

namespace art {

namespace {

// The glyph stroke is 2 wide, so on_grid puts its centres on whole pixels; the thin stroke is 1
// wide and goes on half pixels.
constexpr double stroke = geometry::glyph_stroke;
constexpr double thin = geometry::thin_stroke;

void stroke_path(cairo_t* cr, double width)
{
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Fills the path and strokes its edge as well, which rounds the corners of a solid shape.
void fill_rounded_path(cairo_t* cr)
{
    // fill_preserve keeps the path, so the stroke traces the same outline; its round joins round
    // the corners, and the shape grows by half the stroke width on every side.
    cairo_fill_preserve(cr);
    stroke_path(cr, stroke);
}

// A right-pointing triangle whose bounding box is centred on the point, shifted right by a
// sixth of its width so that it looks centred.
void play_triangle(cairo_t* cr, point centre, double height)
{
    // For height 17 at centre (20, 20): half = 9, width = round(15.3) = 15, left = round(20 - 7.5
    // + 2.5) = 15 and top = 11, so the tip is at (30, 20) and the back edge runs from row 11 to
    // 29.
    const double half = std::round(height / 2);
    const double width = std::round(half * 1.7);
    const double left = std::round(centre.x - width / 2 + width / 6);
    const double top = std::round(centre.y) - half;
    cairo_move_to(cr, left, top);
    cairo_line_to(cr, left + width, top + half);
    cairo_line_to(cr, left, top + 2 * half);
    cairo_close_path(cr);
    fill_rounded_path(cr);
}

// A bracket: a vertical bar with serifs pointing towards `direction` (+1 right, -1 left).
void bracket(cairo_t* cr, double x, double top, double bottom, double serif, int direction)
{
    cairo_move_to(cr, x + direction * serif, top);
    cairo_line_to(cr, x, top);
    cairo_line_to(cr, x, bottom);
    cairo_line_to(cr, x + direction * serif, bottom);
    stroke_path(cr, stroke);
}

void single_bracket(cairo_t* cr, point centre, double size, int direction)
{
    const double half = std::round(size / 2);
    const double top = on_grid(centre.y - half, stroke);
    const double serif = std::round(size * 0.35);
    // The bar moves against the serif direction by half the serif, so bar and serifs together sit
    // about the centre; for size 20 the serif is 7 and an open bracket's bar starts at centre.x -
    // 3.5 before on_grid.
    const double x = on_grid(centre.x - direction * serif / 2, stroke);
    bracket(cr, x, top, top + 2 * half, serif, direction);
}

}  // namespace

void glyph_play(cairo_t* cr, point centre, double size)
{
    play_triangle(cr, centre, size * 0.85);
}

void glyph_pause(cairo_t* cr, point centre, double size)
{
    const double height = std::round(size * 0.85);
    const double bar = std::round(size * 0.22);
    const double gap = std::round(size * 0.22);
    const double top = std::round(centre.y - height / 2);
    // For size 20, bar and gap are both round(4.4) = 4, so the bars cover centre.x - 6 to - 2 and
    // + 2 to + 6; both rectangles go into one path and one fill.
    const double left = std::round(centre.x - bar - gap / 2);
    rounded_rectangle(cr, {left, top, bar, height}, corners::all(1));
    rounded_rectangle(cr, {left + bar + gap, top, bar, height}, corners::all(1));
    cairo_fill(cr);
}

void glyph_stop(cairo_t* cr, point centre, double size)
{
    const double side = std::round(size * 0.7);
    rounded_rectangle(cr, {std::round(centre.x - side / 2), std::round(centre.y - side / 2), side, side},
                      corners::all(2));
    cairo_fill(cr);
}

void glyph_preview(cairo_t* cr, point centre, double size)
{
    const double half = std::round(size / 2);
    const double reach = std::round(size * 0.6);
    const double serif = std::round(size * 0.2);
    const double top = on_grid(centre.y - half, stroke);
    // The left bracket's serifs point right and the right one's point left, so both open towards
    // the triangle.
    bracket(cr, on_grid(centre.x - reach, stroke), top, top + 2 * half, serif, +1);
    bracket(cr, on_grid(centre.x + reach, stroke), top, top + 2 * half, serif, -1);
    play_triangle(cr, centre, size * 0.45);
}

void glyph_folder(cairo_t* cr, point centre, double size)
{
    const double width = std::round(size * 1.1);
    const double height = std::round(size * 0.8);
    const double left = on_grid(centre.x - width / 2, stroke);
    const double top = on_grid(centre.y - height / 2, stroke);
    const double right = left + width, bottom = top + height;
    const double tab = std::round(width * 0.38);
    const double step = std::round(size * 0.15);
    // The outline runs from the bottom left up to a tab along the top left, then down a diagonal
    // step to the lid; for size 20: width 22, height 16, tab 8, step 3.
    cairo_move_to(cr, left, bottom);
    cairo_line_to(cr, left, top);
    cairo_line_to(cr, left + tab, top);
    cairo_line_to(cr, left + tab + step, top + step);
    cairo_line_to(cr, right, top + step);
    cairo_line_to(cr, right, bottom);
    cairo_close_path(cr);
    stroke_path(cr, stroke);
}

void glyph_help(cairo_t* cr, point centre, double size)
{
    const double radius = std::round(size * 0.7);
    const point c{std::round(centre.x * 2) / 2, std::round(centre.y * 2) / 2};
    // push_group saves the context and draws into a temporary surface, so CLEAR only cuts the
    // question mark out of the disc; pop_group restores the operator and makes that surface the
    // source that paint lays over the picture.
    cairo_push_group(cr);
    cairo_arc(cr, c.x, c.y, radius, 0, 2 * std::numbers::pi);
    cairo_fill(cr);

    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    const double hook = radius * 0.36;
    const double hook_y = c.y - radius * 0.3;
    // The arc runs from the left of the hook circle over its top to 72 degrees past its right
    // side; the line then drops to the centre column, 1.9 hook radii below the arc's centre.
    cairo_arc(cr, c.x, hook_y, hook, std::numbers::pi, std::numbers::pi * 2.4);
    cairo_line_to(cr, c.x, hook_y + hook * 1.9);
    stroke_path(cr, stroke);
    cairo_arc(cr, c.x, c.y + radius * 0.55, stroke * 0.6, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

void glyph_open_bracket(cairo_t* cr, point centre, double size)
{
    single_bracket(cr, centre, size, +1);
}

void glyph_close_bracket(cairo_t* cr, point centre, double size)
{
    single_bracket(cr, centre, size, -1);
}

void glyph_save(cairo_t* cr, point centre, double size)
{
    const double half = std::round(size / 2);
    const double x = on_grid(centre.x, stroke);
    const double top = std::round(centre.y) - half;
    const double bottom = top + 2 * half;
    const double head = std::round(size * 0.25);
    const double tip = bottom - std::round(size * 0.35);
    // Shaft, arrowhead and tray are separate subpaths of one path stroked once; the arrow's tip
    // stops round(0.35 × size) above the tray's bottom.
    cairo_move_to(cr, x, top);
    cairo_line_to(cr, x, tip);
    cairo_move_to(cr, x - head, tip - head);
    cairo_line_to(cr, x, tip);
    cairo_line_to(cr, x + head, tip - head);
    const double tray = std::round(size * 0.45);
    const double rim = bottom - std::round(size * 0.25);
    cairo_move_to(cr, x - tray, rim);
    cairo_line_to(cr, x - tray, bottom);
    cairo_line_to(cr, x + tray, bottom);
    cairo_line_to(cr, x + tray, rim);
    stroke_path(cr, stroke);
}

void glyph_minimise(cairo_t* cr, point centre, double size)
{
    const double half = std::round(size / 2);
    // The line sits halfway down the lower half; at the 1-pixel width on_grid gives a half-pixel
    // centre, and butt caps end it exactly 2 × half wide.
    const double y = on_grid(centre.y + half / 2, thin);
    cairo_move_to(cr, std::round(centre.x - half), y);
    cairo_line_to(cr, std::round(centre.x - half) + 2 * half, y);
    cairo_set_line_width(cr, thin);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
}

void glyph_maximise(cairo_t* cr, point centre, double size)
{
    const double side = 2 * std::round(size / 2);
    const double left = std::round(centre.x - side / 2), top = std::round(centre.y - side / 2);
    // Insetting by half the stroke keeps the 1-pixel outline inside the side × side square; side
    // is always even, 10 for sizes 9 and 10.
    cairo_rectangle(cr, left + thin / 2, top + thin / 2, side - thin, side - thin);
    cairo_set_line_width(cr, thin);
    cairo_stroke(cr);
}

void glyph_close(cairo_t* cr, point centre, double size)
{
    const double half = std::round(size / 2);
    const point c{std::round(centre.x), std::round(centre.y)};
    // Two separate diagonals across the 2 × half square, stroked 1.5 wide with butt caps so that
    // they end at its corners.
    cairo_move_to(cr, c.x - half, c.y - half);
    cairo_line_to(cr, c.x + half, c.y + half);
    cairo_move_to(cr, c.x + half, c.y - half);
    cairo_line_to(cr, c.x - half, c.y + half);
    cairo_set_line_width(cr, thin * 1.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
}

}  // namespace art
