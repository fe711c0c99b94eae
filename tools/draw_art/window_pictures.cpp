// The window: its frame with the caption band, the window buttons at the top right corner and
// the open button on the caption band.

#include "tools/draw_art/button_sprite.h"
#include "tools/draw_art/glyphs.h"
#include "tools/draw_art/pictures.h"

namespace art {

namespace {

constexpr int caption_height = 54;
constexpr double hairline = geometry::hairline;

// The window buttons sit on the window's top edge: their surfaces leave its outline visible.
button_look window_button()
{
    button_look look = caption_button();
    look.radii = {};
    look.margin.top = hairline;
    return look;
}

}  // namespace

picture xpframe()
{
    picture result(761, 561);
    cairo_t* cr = result.cr();
    const box window{0, 0, double(result.width()), double(result.height())};
    const corners round_top{geometry::window_radius, geometry::window_radius, 0, 0};
    cairo_save(cr);
    rounded_rectangle(cr, window, round_top);
    cairo_clip(cr);
    set_colour(cr, palette::page_background);
    cairo_paint(cr);
    set_colour(cr, palette::caption);
    cairo_rectangle(cr, 0, 0, window.width, caption_height);
    cairo_fill(cr);
    cairo_restore(cr);
    outline_rounded(cr, window, round_top, palette::caption_outline);
    return result;
}

picture system_min()
{
    return button_sprite(27, 19, window_button(), glyph_minimise);
}

picture system_max()
{
    return button_sprite(27, 19, window_button(), glyph_maximise);
}

// The close button holds the window's rounded top right corner.
picture system_close()
{
    button_look look = window_button();
    look.surfaces = {palette::transparent, palette::alert, shifted_lightness(palette::alert, geometry::pressed_lightness)};
    look.margin.right = hairline;
    look.radii.top_right = geometry::window_radius - hairline;
    return button_sprite(39, 19, look, glyph_close);
}

picture btn_fileopen()
{
    button_look look = caption_button();
    look.margin = {3, 3, 3, 3};
    return button_sprite(42, 41, look, glyph_folder);
}

}  // namespace art
