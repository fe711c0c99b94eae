#pragma once
// Sprites of button cells: the same button drawn normal, hovered and pressed, side by side or
// one above the other. Cells differ only in their surface colour and, when pressed, a glyph
// one pixel lower.

#include <array>
#include <functional>

#include "tools/draw_art/canvas.h"

namespace art {

enum class cell_state { normal, hover, pressed };
inline constexpr std::array<cell_state, 3> all_states{cell_state::normal, cell_state::hover, cell_state::pressed};

enum class sprite_layout { side_by_side, rows };

struct insets {
    double top = 0, right = 0, bottom = 0, left = 0;
};

struct button_look {
    std::array<colour, 3> surfaces;  // normal, hover, pressed
    colour outline;                  // transparent: none
    colour glyph;
    corners radii;
    insets margin;  // cell pixels that the surface leaves uncovered
};

// A white button with a hairline outline.
button_look plain_button();
// A button in the accent colour with white glyphs.
button_look accent_button();
// A button on the caption band: invisible until hovered.
button_look caption_button();

// Draws the glyph centred on `centre`, about `size` pixels tall, in the current source colour.
using glyph_painter = std::function<void(cairo_t* cr, point centre, double size)>;

// Three cells of the given size, each drawn by draw_cell with the origin at the cell's corner
// and drawing clipped to the cell.
picture sprite(int cell_width, int cell_height, sprite_layout layout,
               const std::function<void(cairo_t* cr, cell_state state)>& draw_cell);

// One button cell at the origin: surface, outline and the glyph centred on the surface.
void draw_button_cell(cairo_t* cr, int width, int height, const button_look& look, cell_state state,
                      const glyph_painter& glyph);

picture button_sprite(int cell_width, int cell_height, const button_look& look, const glyph_painter& glyph,
                      sprite_layout layout = sprite_layout::side_by_side);

}  // namespace art
