/*
 * Wraps a cairo ARGB image surface and its drawing context in a picture that can be saved as PNG,
 * and holds the drawing helpers the art files share. Colours go through shifted_lightness, which
 * converts to hue, saturation and lightness and back. on_grid snaps coordinates so strokes land on
 * whole pixels. rounded_rectangle builds the path that fill_rounded and outline_rounded paint.
 * text_line measures a Pango layout with hinting off so that positions derived from its ink box do
 * not depend on hinting.
 */
#include "tools/draw_art/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace art {

picture::picture(int width, int height)
    : m_width(width),
      m_height(height),
      m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      m_cr(cairo_create(m_surface))
{
    // A surface that cannot be made yields a context in an error state, so checking the context
    // catches both failures.
    if (cairo_status(m_cr) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot make a picture of " + std::to_string(width) + "x" + std::to_string(height));
}

picture::~picture()
{
    // The null checks cover a picture whose pointers were taken over by the move constructor.
    if (m_cr) cairo_destroy(m_cr);
    if (m_surface) cairo_surface_destroy(m_surface);
}

picture::picture(picture&& other) noexcept
    : m_width(other.m_width), m_height(other.m_height), m_surface(other.m_surface), m_cr(other.m_cr)
{
    other.m_surface = nullptr;
    other.m_cr = nullptr;
}

void picture::save_png(const std::filesystem::path& file) const
{
    // Flushing makes any pending drawing reach the image data before it is written.
    cairo_surface_flush(m_surface);
    const cairo_status_t status = cairo_surface_write_to_png(m_surface, file.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + file.string() + ": " + cairo_status_to_string(status));
}

// Example: pure red (1,0,0) has lightness 0.5, saturation 1 and hue 0; with delta -0.1, l becomes
// 0.4, q 0.8 and p 0, and the channels give (0.8, 0, 0).
colour shifted_lightness(const colour& c, double delta)
{
    const double high = std::max({c.red, c.green, c.blue});
    const double low = std::min({c.red, c.green, c.blue});
    const double lightness = (high + low) / 2;
    double hue = 0, saturation = 0;
    // Greys have equal channels, so hue and saturation stay 0 and only lightness changes.
    if (high > low) {
        const double span = high - low;
        saturation = lightness > 0.5 ? span / (2 - high - low) : span / (high + low);
        // Hue is counted in sixths of a turn from the largest channel; adding 6 keeps it from
        // going negative when blue exceeds green.
        if (high == c.red)
            hue = (c.green - c.blue) / span + (c.green < c.blue ? 6 : 0);
        else if (high == c.green)
            hue = (c.blue - c.red) / span + 2;
        else
            hue = (c.red - c.green) / span + 4;
        hue /= 6;
    }
    const double l = std::clamp(lightness + delta, 0.0, 1.0);
    const double q = l < 0.5 ? l * (1 + saturation) : l + saturation - l * saturation;
    const double p = 2 * l - q;
    auto channel = [&](double t) {
        // Wraps t into the range from 0 to 1, since hue plus or minus a third can fall outside it.
        t -= std::floor(t);
        if (t < 1.0 / 6) return p + (q - p) * 6 * t;
        if (t < 1.0 / 2) return q;
        if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    return {channel(hue + 1.0 / 3), channel(hue), channel(hue - 1.0 / 3), c.alpha};
}

void set_colour(cairo_t* cr, const colour& c)
{
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

double on_grid(double v, double stroke)
{
    // Odd-width strokes are centred on half pixels so they cover whole pixel columns; even widths
    // sit on pixel edges. Example: on_grid(10.7, 3) gives 10.5 and on_grid(10.7, 2) gives 11.
    const bool odd = static_cast<long>(std::lround(stroke)) % 2 != 0;
    return odd ? std::floor(v) + 0.5 : std::round(v);
}

void rounded_rectangle(cairo_t* cr, const box& b, const corners& radii)
{
    constexpr double quarter = std::numbers::pi / 2;
    const double right = b.x + b.width, bottom = b.y + b.height;
    // The corners are traced top-left, top-right, bottom-right, bottom-left, with angles measured
    // from the x axis, turning towards +y.
    cairo_new_sub_path(cr);
    cairo_arc(cr, b.x + radii.top_left, b.y + radii.top_left, radii.top_left, 2 * quarter, 3 * quarter);
    cairo_arc(cr, right - radii.top_right, b.y + radii.top_right, radii.top_right, 3 * quarter, 4 * quarter);
    cairo_arc(cr, right - radii.bottom_right, bottom - radii.bottom_right, radii.bottom_right, 0, quarter);
    cairo_arc(cr, b.x + radii.bottom_left, bottom - radii.bottom_left, radii.bottom_left, quarter, 2 * quarter);
    cairo_close_path(cr);
}

void fill_rounded(cairo_t* cr, const box& b, const corners& radii, const colour& c)
{
    rounded_rectangle(cr, b, radii);
    set_colour(cr, c);
    cairo_fill(cr);
}

void outline_rounded(cairo_t* cr, const box& b, const corners& radii, const colour& c)
{
    // The hairline is centred half its width inside the box so the stroke stays within it; the
    // radii shrink by the same amount but never below zero.
    constexpr double half = geometry::hairline / 2;
    auto inner = [](double r) { return std::max(0.0, r - half); };
    rounded_rectangle(cr, {b.x + half, b.y + half, b.width - geometry::hairline, b.height - geometry::hairline},
                      {inner(radii.top_left), inner(radii.top_right), inner(radii.bottom_right), inner(radii.bottom_left)});
    set_colour(cr, c);
    cairo_set_line_width(cr, geometry::hairline);
    cairo_stroke(cr);
}

text_line::text_line(cairo_t* cr, const std::string& text, const std::string& font, double letter_spacing)
    : m_layout(pango_cairo_create_layout(cr))
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(m_layout), options);
    cairo_font_options_destroy(options);
    // The layout has to be told that its context's font options changed before they take effect.
    pango_layout_context_changed(m_layout);

    PangoFontDescription* description = pango_font_description_from_string(font.c_str());
    pango_layout_set_font_description(m_layout, description);
    pango_font_description_free(description);
    if (letter_spacing != 0) {
        PangoAttrList* attributes = pango_attr_list_new();
        // Pango takes letter spacing in its own units, pixels times PANGO_SCALE.
        pango_attr_list_insert(attributes, pango_attr_letter_spacing_new(static_cast<int>(letter_spacing * PANGO_SCALE)));
        pango_layout_set_attributes(m_layout, attributes);
        pango_attr_list_unref(attributes);
    }
    pango_layout_set_text(m_layout, text.c_str(), -1);

    PangoRectangle ink;
    pango_layout_get_pixel_extents(m_layout, &ink, nullptr);
    m_ink = {double(ink.x), double(ink.y), double(ink.width), double(ink.height)};
    // The baseline comes in Pango units, while the ink box was already given in pixels.
    m_baseline = double(pango_layout_get_baseline(m_layout)) / PANGO_SCALE;
}

text_line::~text_line()
{
    g_object_unref(m_layout);
}

void text_line::draw(cairo_t* cr, point origin, const colour& c) const
{
    // Saving and restoring keeps the move and the source colour from leaking to the caller; the
    // layout is drawn with its top-left at origin.
    cairo_save(cr);
    cairo_move_to(cr, origin.x, origin.y);
    set_colour(cr, c);
    pango_cairo_show_layout(cr, m_layout);
    cairo_restore(cr);
}

}  // namespace art
