// The program icon: a white waveform on the accent colour, cut by a pair of scissors.

#include <array>
#include <cmath>
#include <numbers>

#include "tools/draw_art/pictures.h"

namespace art {

namespace {

// Heights of the waveform's bars, as parts of the largest.
constexpr std::array<double, 7> bars{0.35, 0.7, 1.0, 0.55, 0.85, 0.45, 0.25};

void waveform(cairo_t* cr, double size)
{
    const double left = 0.17 * size, right = 0.83 * size;
    const double middle = 0.36 * size, reach = 0.2 * size;
    const double step = (right - left) / (bars.size() - 1);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const double x = left + double(i) * step;
        cairo_move_to(cr, x, middle - bars[i] * reach);
        cairo_line_to(cr, x, middle + bars[i] * reach);
    }
    cairo_set_line_width(cr, std::max(1.5, 0.06 * size));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// Scissors pointing up, blades open around the waveform, rings at the bottom.
void scissors_path(cairo_t* cr, double size)
{
    const double pivot_x = 0.5 * size, pivot_y = 0.6 * size;
    const double ring = 0.1 * size, ring_y = 0.8 * size, ring_dx = 0.17 * size;
    const double tip_y = 0.14 * size, tip_dx = 0.14 * size;
    for (int side : {-1, +1}) {
        const double ring_x = pivot_x + side * ring_dx;
        // Each blade runs from its ring through the pivot to the tip on the other side.
        const double dx = pivot_x - ring_x, dy = pivot_y - ring_y;
        const double length = std::hypot(dx, dy);
        cairo_move_to(cr, ring_x + dx / length * ring, ring_y + dy / length * ring);
        cairo_line_to(cr, pivot_x - side * tip_dx, tip_y);
        cairo_new_sub_path(cr);
        cairo_arc(cr, ring_x, ring_y, ring, 0, 2 * std::numbers::pi);
    }
}

}  // namespace

picture app_icon(int size)
{
    picture result(size, size);
    cairo_t* cr = result.cr();
    const double s = size;
    fill_rounded(cr, {0, 0, s, s}, corners::all(0.22 * s), palette::accent);
    set_colour(cr, palette::glyph_on_accent);
    waveform(cr, s);
    const double line = std::max(1.2, 0.055 * s);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // A band of the accent colour around the scissors keeps them apart from the waveform.
    scissors_path(cr, s);
    set_colour(cr, palette::accent);
    cairo_set_line_width(cr, line * 3);
    cairo_stroke(cr);
    scissors_path(cr, s);
    set_colour(cr, palette::glyph_on_accent);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
    return result;
}

}  // namespace art
