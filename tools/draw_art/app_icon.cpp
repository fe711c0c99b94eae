// The program icon: a white waveform on the accent colour, cut in the middle by a pair of
// scissors. Everything is laid out in parts of the icon's size; lines keep a least width so
// that the 16-pixel icon stays readable.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "tools/draw_art/pictures.h"

namespace art {

namespace {

struct bar {
    double x, height;
};

// The waveform's bars on either side of the cut: where they stand and how far they reach from
// the middle line.
constexpr std::array<bar, 6> bars{{{0.14, 0.09}, {0.24, 0.16}, {0.34, 0.11}, {0.66, 0.14}, {0.76, 0.19}, {0.86, 0.08}}};
constexpr double wave_middle = 0.36;

// The scissors, pointing up: the pivot, where the blades' tips and the rings lie from it, and
// the rings' radius, in parts of the scissors' scale.
constexpr double scissors_scale = 0.55;
constexpr point pivot{0.5, 0.55};
constexpr point tip{0.25, -0.9};
constexpr point ring{0.3, 0.45};
constexpr double ring_radius = 0.22;

void round_lines(cairo_t* cr, double width, const colour& c)
{
    set_colour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void waveform(cairo_t* cr, double size)
{
    const double width = std::max(1.0, std::round(0.06 * size));
    for (const bar& b : bars) {
        const double x = on_grid(b.x * size, width);
        cairo_move_to(cr, x, (wave_middle - b.height) * size);
        cairo_line_to(cr, x, (wave_middle + b.height) * size);
    }
    round_lines(cr, width, palette::glyph_on_accent);
}

// Each blade runs from its ring towards the pivot and on to the tip on the other side. The
// rings' centres sit on pixel centres, so that small rings stay round.
void scissors(cairo_t* cr, double size, double width, const colour& c)
{
    const double scale = scissors_scale * size;
    const point middle{pivot.x * size, pivot.y * size};
    const double radius = std::max(2.0, ring_radius * scale);
    for (int side : {-1, +1}) {
        const point centre{on_grid(middle.x + side * ring.x * scale, 1), on_grid(middle.y + ring.y * scale, 1)};
        const double dx = middle.x - centre.x, dy = middle.y - centre.y;
        const double length = std::hypot(dx, dy);
        cairo_move_to(cr, centre.x + dx / length * radius, centre.y + dy / length * radius);
        cairo_line_to(cr, middle.x - side * tip.x * scale, middle.y + tip.y * scale);
        cairo_new_sub_path(cr);
        cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * std::numbers::pi);
    }
    round_lines(cr, width, c);
}

}  // namespace

picture app_icon(int size)
{
    picture result(size, size);
    cairo_t* cr = result.cr();
    const double s = size;
    fill_rounded(cr, {0, 0, s, s}, corners::all(0.22 * s), palette::accent);
    waveform(cr, s);
    const double line = std::max(1.0, 0.055 * s);
    // A band of the accent colour around the scissors keeps them apart from the waveform.
    scissors(cr, s, line * 2.2, palette::accent);
    scissors(cr, s, line, palette::glyph_on_accent);
    return result;
}

}  // namespace art
