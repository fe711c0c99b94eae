/*
 * Builds the three button looks from palette colours and draws button sprites. sprite lays out one
 * cell per entry of all_states, in that order, and hands each cell to the caller with the origin
 * moved to its corner and drawing clipped to it. button_sprite fills each cell through
 * draw_button_cell, which paints the surface inset by the look's margin in the state's colour,
 * adds the outline unless it is fully transparent, and centres the glyph, moved down when pressed.
 */
#include "tools/draw_art/button_sprite.h"

#include <algorithm>

namespace art {

button_look plain_button()
{
    return {{palette::surface, palette::surface_hover, palette::surface_pressed},
            palette::surface_outline,
            palette::glyph,
            corners::all(geometry::button_radius),
            {}};
}

button_look accent_button()
{
    // The pressed shade also serves as the outline, so the border matches the pressed surface and
    // does not stand out in the other states.
    const colour pressed = shifted_lightness(palette::accent, geometry::pressed_lightness);
    return {{palette::accent, shifted_lightness(palette::accent, geometry::hover_lightness), pressed},
            pressed,
            palette::glyph_on_accent,
            corners::all(geometry::button_radius),
            {}};
}

button_look caption_button()
{
    // The normal surface and the outline are transparent, so only the hover and pressed states
    // paint anything behind the glyph.
    return {{palette::transparent, palette::caption_hover,
             shifted_lightness(palette::caption_hover, geometry::hover_lightness)},
            palette::transparent,
            palette::caption_glyph,
            corners::all(geometry::button_radius),
            {}};
}

picture sprite(int cell_width, int cell_height, sprite_layout layout,
               const std::function<void(cairo_t* cr, cell_state state)>& draw_cell)
{
    const bool rows = layout == sprite_layout::rows;
    // Three cells along one axis: for example 38x52 cells side by side make a 114x52 picture, and
    // 204x36 cells in rows make a 204x108 picture.
    picture result(rows ? cell_width : 3 * cell_width, rows ? 3 * cell_height : cell_height);
    cairo_t* cr = result.cr();
    for (std::size_t i = 0; i < all_states.size(); ++i) {
        cairo_save(cr);
        // Cell i starts i cell widths (or heights) from the origin; the clip keeps any drawing
        // that overruns from spilling into the next cell.
        cairo_translate(cr, rows ? 0 : double(i) * cell_width, rows ? double(i) * cell_height : 0);
        cairo_rectangle(cr, 0, 0, cell_width, cell_height);
        cairo_clip(cr);
        draw_cell(cr, all_states[i]);
        cairo_restore(cr);
    }
    return result;
}

void draw_button_cell(cairo_t* cr, int width, int height, const button_look& look, cell_state state,
                      const glyph_painter& glyph)
{
    const insets& m = look.margin;
    const box surface{m.left, m.top, width - m.left - m.right, height - m.top - m.bottom};
    // The state's enum value is the index, which only works because surfaces lists normal, hover
    // and pressed in the same order as cell_state.
    fill_rounded(cr, surface, look.radii, look.surfaces[static_cast<std::size_t>(state)]);
    if (look.outline.alpha > 0) outline_rounded(cr, surface, look.radii, look.outline);

    point centre = surface.centre();
    if (state == cell_state::pressed) centre.y += geometry::pressed_shift;
    cairo_save(cr);
    set_colour(cr, look.glyph);
    // The glyph size is half the surface's shorter side: a 38x52 transport cell with no margin
    // gives 19.
    glyph(cr, centre, std::min(surface.width, surface.height) / 2);
    cairo_restore(cr);
}

picture button_sprite(int cell_width, int cell_height, const button_look& look, const glyph_painter& glyph,
                      sprite_layout layout)
{
    // The lambda captures by reference, which holds because sprite calls it only before returning.
    return sprite(cell_width, cell_height, layout, [&](cairo_t* cr, cell_state state) {
        draw_button_cell(cr, cell_width, cell_height, look, state, glyph);
    });
}

}  // namespace art
