// The waveform slider: its bed, the selection bar with a handle at each end, and the play
// marker. The slider paints the waveform 7 pixels in from the left and 12 down, and the bar
// and the marker 7 columns to the left of the position they stand for.

#include "tools/draw_art/pictures.h"

namespace art {

namespace {

constexpr int handle_width = 15;
constexpr int handle_height = 12;
constexpr int waveform_left = 7;
constexpr int waveform_middle = 60;
constexpr int used_height = 107;

void fill_columns(cairo_t* cr, double left, double top, double width, double height, const colour& c)
{
    cairo_rectangle(cr, left, top, width, height);
    set_colour(cr, c);
    cairo_fill(cr);
}

// A handle tab at the given left column, with a white grip line down its middle.
void handle(cairo_t* cr, double left)
{
    fill_rounded(cr, {left, 0, handle_width, handle_height}, {3, 3, 0, 0}, palette::accent);
    fill_columns(cr, left + handle_width / 2, 3, 1, handle_height - 6, palette::glyph_on_accent);
}

}  // namespace

picture sliderback()
{
    picture result(684, 116);
    cairo_t* cr = result.cr();
    const box bed{0, 0, double(result.width()), double(result.height())};
    const corners radii = corners::all(geometry::button_radius);
    fill_rounded(cr, bed, radii, palette::surface);
    outline_rounded(cr, bed, radii, palette::surface_outline);
    const double span = result.width() - 2 * waveform_left;
    fill_columns(cr, waveform_left, waveform_middle, span, 1, palette::surface_hover);
    // The seek strip: the element's rows 104 to 119, of which the picture holds the top.
    rounded_rectangle(cr, {waveform_left, 108, span, 4}, corners::all(2));
    set_colour(cr, palette::surface_pressed);
    cairo_fill(cr);
    return result;
}

picture sliderfront()
{
    picture result(684, 131);
    cairo_t* cr = result.cr();
    const int w = result.width();
    const double start_edge = handle_width / 2, end_edge = w - 1 - handle_width / 2;
    fill_columns(cr, start_edge, handle_height, end_edge - start_edge + 1, used_height - handle_height,
                 palette::accent.with_alpha(geometry::selection_wash));
    fill_columns(cr, start_edge, handle_height, 1, used_height - handle_height, palette::accent);
    fill_columns(cr, end_edge, handle_height, 1, used_height - handle_height, palette::accent);
    handle(cr, 0);
    handle(cr, w - handle_width);
    return result;
}

// The marker's line covers the position's column and the one to its right. The slider draws
// it 12 rows down, so the line ends across the seek strip, 2 rows above the bed's bottom
// edge; the picture's last rows stay empty.
picture sliderpos()
{
    picture result(handle_width, used_height);
    cairo_t* cr = result.cr();
    constexpr double line_left = handle_width / 2;
    constexpr int marker_top = 12, bed_height = 116;
    fill_columns(cr, line_left, 0, 2, bed_height - 3 - marker_top, palette::alert);
    cairo_move_to(cr, line_left - 4, 0);
    cairo_line_to(cr, line_left + 6, 0);
    cairo_line_to(cr, line_left + 1, 6);
    cairo_close_path(cr);
    cairo_fill(cr);
    return result;
}

}  // namespace art
