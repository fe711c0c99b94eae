// Field surfaces, the effects label and the slider's time bubble.

#include "tools/draw_art/button_sprite.h"
#include "tools/draw_art/pictures.h"

namespace art {

namespace {

void field(cairo_t* cr, const box& b, const colour& surface)
{
    const corners radii = corners::all(geometry::button_radius);
    fill_rounded(cr, b, radii, surface);
    outline_rounded(cr, b, radii, palette::surface_outline);
}

}  // namespace

// Behind the Length/End choice: hovered above, pressed or open below.
picture select_menu_back()
{
    picture result(82, 56);
    field(result.cr(), {0, 0, 82, 28}, palette::surface_hover);
    field(result.cr(), {0, 28, 82, 28}, palette::surface_pressed);
    return result;
}

picture edit_back()
{
    picture result(55, 21);
    field(result.cr(), {0, 0, 55, 21}, palette::surface);
    return result;
}

// The header of the effects panel, aligned to the right.
picture effects()
{
    picture result(92, 10);
    const text_line label(result.cr(), "EFFECTS", "DejaVu Sans Bold 9px", 1.5);
    const box ink = label.ink();
    label.draw(result.cr(), {result.width() - ink.x - ink.width, result.height() - 1 - label.baseline()},
               palette::label);
    return result;
}

// The time bubble, stretched as a nine-part picture with 10-pixel corners, and its tail, which
// the page draws apart from it (at the column the slider gives, so that it keeps pointing at
// the marker when the bubble is kept inside the window). The page pads the text 5 left, 11
// right, 11 top and 4 bottom: the bubble leaves 6 rows for the tail at the top and 6 columns
// on the right.
namespace {
constexpr double tail_height = 6;
}  // namespace

picture popback()
{
    picture result(72, 31);
    const box bubble{0, tail_height, result.width() - tail_height, result.height() - tail_height};
    fill_rounded(result.cr(), bubble, corners::all(geometry::bubble_radius), palette::caption);
    return result;
}

// The tail rises from the bubble's top edge (its last row overlaps it) to a tip between the
// columns 4 and 5, which the slider places over the middle of the marker's 2-pixel line.
picture poptail()
{
    picture result(10, tail_height + 1);
    cairo_t* cr = result.cr();
    constexpr double tip = 5;
    cairo_move_to(cr, tip - 3, tail_height + 1);
    cairo_line_to(cr, tip, 0);
    cairo_line_to(cr, tip + 3, tail_height + 1);
    cairo_close_path(cr);
    set_colour(cr, palette::caption);
    cairo_fill(cr);
    return result;
}

}  // namespace art
