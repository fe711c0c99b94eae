#pragma once
// The few colours and measures that every picture is drawn from. Change one here and every
// picture that uses it follows after `draw_art app/pages`.

namespace art {

struct colour {
    double red = 0, green = 0, blue = 0, alpha = 0;

    static constexpr colour rgb(unsigned hex, double alpha = 1.0)
    {
        return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, alpha};
    }
    constexpr colour with_alpha(double a) const { return {red, green, blue, a}; }
};

namespace palette {
inline constexpr colour transparent{};
inline constexpr colour page_background = colour::rgb(0xf8f8f8);
inline constexpr colour caption = colour::rgb(0x2b2f3a);
inline constexpr colour caption_outline = colour::rgb(0x1d2027);
inline constexpr colour caption_glyph = colour::rgb(0xdddddd);
inline constexpr colour caption_hover = colour::rgb(0x3b4150);
inline constexpr colour surface = colour::rgb(0xffffff);
inline constexpr colour surface_hover = colour::rgb(0xeef1f6);
inline constexpr colour surface_pressed = colour::rgb(0xdfe4ec);
inline constexpr colour surface_outline = colour::rgb(0xcfd3da);
inline constexpr colour glyph = colour::rgb(0x3a3f4b);
inline constexpr colour glyph_on_accent = colour::rgb(0xffffff);
inline constexpr colour accent = colour::rgb(0x4b4bc8);
inline constexpr colour alert = colour::rgb(0xc94a4a);
inline constexpr colour warning = colour::rgb(0xe0a030);
inline constexpr colour label = colour::rgb(0x8a909c);
}  // namespace palette

namespace geometry {
inline constexpr double button_radius = 4;
inline constexpr double window_radius = 9;
inline constexpr double bubble_radius = 3;
inline constexpr double glyph_stroke = 2;
inline constexpr double thin_stroke = 1;
inline constexpr double hairline = 1;
inline constexpr double pressed_shift = 1;  // pressed glyphs sit this much lower
inline constexpr double hover_lightness = 0.08;
inline constexpr double pressed_lightness = -0.10;
inline constexpr double selection_wash = 0.12;  // opacity of the accent over the selection
}  // namespace geometry

}  // namespace art
