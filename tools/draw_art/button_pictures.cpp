// The buttons of the main page.

#include <cmath>

#include "tools/draw_art/button_sprite.h"
#include "tools/draw_art/glyphs.h"
#include "tools/draw_art/pictures.h"

namespace art {

namespace {

// The set buttons carry a coloured border of the page and show their cell one pixel in from
// it, so the cell's last column and row never show: the surface leaves them out, square
// cornered, and the glyph is centred on what shows.
button_look set_button()
{
    button_look look = plain_button();
    look.outline = palette::transparent;
    look.radii = {};
    look.margin.right = 1;
    look.margin.bottom = 1;
    return look;
}

constexpr int transport_width = 38, transport_height = 52;

}  // namespace

picture btn_setstart()
{
    return button_sprite(27, 26, set_button(), glyph_open_bracket);
}

picture btn_setend()
{
    return button_sprite(27, 26, set_button(), glyph_close_bracket);
}

picture btn_play()
{
    return button_sprite(transport_width, transport_height, accent_button(), glyph_play);
}

picture btn_pause()
{
    return button_sprite(transport_width, transport_height, accent_button(), glyph_pause);
}

picture btn_stop()
{
    return button_sprite(transport_width, transport_height, plain_button(), glyph_stop);
}

picture btn_preview()
{
    return button_sprite(40, transport_height, plain_button(), glyph_preview);
}

picture btn_help()
{
    return button_sprite(29, 23, plain_button(), glyph_help);
}

// The save glyph and the label "Export", centred together.
picture btn_export()
{
    auto glyph_and_label = [](cairo_t* cr, point centre, double size) {
        const text_line label(cr, "Export", "DejaVu Sans Bold 13px");
        const double glyph_size = std::round(size * 0.8);
        const double glyph_width = glyph_size;
        const double gap = std::round(size * 0.4);
        const double left = std::round(centre.x - (glyph_width + gap + label.ink().width) / 2);
        glyph_save(cr, {left + glyph_width / 2, centre.y}, glyph_size);
        // The capitals' middle sits on the centre line.
        const double cap_middle = (label.ink().y + label.baseline()) / 2;
        label.draw(cr, {left + glyph_width + gap - label.ink().x, std::round(centre.y - cap_middle)},
                   palette::glyph_on_accent);
    };
    return button_sprite(204, 36, accent_button(), glyph_and_label, sprite_layout::rows);
}

}  // namespace art
