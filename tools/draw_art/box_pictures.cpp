// The progress bar of the export and load boxes and the message box's icons.

#include <numbers>

#include "tools/draw_art/pictures.h"

namespace art {

namespace {

// The bar's pictures are stretched with fixed corners of 2 columns by 1 row: their rounding
// stays inside those corners.
void progress_shape(cairo_t* cr, int width, int height, const colour& c)
{
    // Halving the vertical scale and tracing a rectangle twice the height with radius 2 makes each
    // corner an ellipse 2 pixels wide and 1 tall, which fits the stretched picture's fixed 2x1
    // corners. The path keeps its device coordinates after the restore, so the fill that follows
    // is not affected.
    cairo_save(cr);
    cairo_scale(cr, 1, 0.5);
    rounded_rectangle(cr, {0, 0, double(width), 2.0 * height}, corners::all(2));
    cairo_restore(cr);
    set_colour(cr, c);
    cairo_fill(cr);
}

// Round caps and joins round off line ends and, for the warning triangle, its corners.
void round_stroke(cairo_t* cr, double width)
{
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// The new sub-path keeps the arc from being joined by a line to whatever current point the path
// had.
void dot(cairo_t* cr, point centre, double radius)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
}

constexpr int icon_width = 58, icon_height = 57;

}  // namespace

picture progress_back()
{
    picture result(12, 9);
    progress_shape(result.cr(), result.width(), result.height(), palette::surface_pressed);
    return result;
}

picture progress_front()
{
    picture result(75, 12);
    progress_shape(result.cr(), result.width(), result.height(), palette::accent);
    return result;
}

picture icon_information()
{
    picture result(icon_width, icon_height);
    cairo_t* cr = result.cr();
    // The centre is (29, 28.5), so the radius 26 disc leaves 3 pixels at the sides and 2.5 at the
    // top and bottom.
    const point centre{icon_width / 2.0, icon_height / 2.0};
    set_colour(cr, palette::accent);
    dot(cr, centre, 26);
    set_colour(cr, palette::glyph_on_accent);
    dot(cr, {centre.x, centre.y - 12}, 3.5);
    cairo_move_to(cr, centre.x, centre.y - 3);
    cairo_line_to(cr, centre.x, centre.y + 13);
    round_stroke(cr, 6);
    return result;
}

picture icon_warning()
{
    picture result(icon_width, icon_height);
    cairo_t* cr = result.cr();
    const double middle = icon_width / 2.0;
    cairo_move_to(cr, middle, 6);
    cairo_line_to(cr, icon_width - 5, 49);
    cairo_line_to(cr, 5, 49);
    cairo_close_path(cr);
    set_colour(cr, palette::warning);
    // The path is kept, so the 8-wide round stroke in the same colour rounds the triangle's
    // corners and grows it by 4 pixels on each side.
    cairo_fill_preserve(cr);
    round_stroke(cr, 8);
    set_colour(cr, palette::glyph);
    cairo_move_to(cr, middle, 21);
    cairo_line_to(cr, middle, 35);
    round_stroke(cr, 5);
    dot(cr, {middle, 43}, 3);
    return result;
}

}  // namespace art
