#pragma once
// Drawing helpers shared by every picture: an image surface with its context, colours, rounded
// shapes on the pixel grid and one line of text.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <filesystem>
#include <string>

#include "tools/draw_art/palette.h"

namespace art {

struct point {
    double x = 0, y = 0;
};

struct box {
    double x = 0, y = 0, width = 0, height = 0;
    point centre() const { return {x + width / 2, y + height / 2}; }
};

struct corners {
    double top_left = 0, top_right = 0, bottom_right = 0, bottom_left = 0;
    static constexpr corners all(double r) { return {r, r, r, r}; }
};

// An ARGB picture being drawn.
class picture {
public:
    picture(int width, int height);
    ~picture();
    picture(picture&& other) noexcept;
    picture& operator=(picture&&) = delete;
    picture(const picture&) = delete;
    picture& operator=(const picture&) = delete;

    cairo_t* cr() const { return m_cr; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Throws std::runtime_error when the file cannot be written.
    void save_png(const std::filesystem::path& file) const;

private:
    int m_width, m_height;
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

// The colour with its HSL lightness moved by delta (-1 to 1).
colour shifted_lightness(const colour& c, double delta);

void set_colour(cairo_t* cr, const colour& c);

// The centre of a stroke of the given width nearest to v that keeps the stroke crisp: whole
// pixels for even widths, half pixels for odd ones.
double on_grid(double v, double stroke);

void rounded_rectangle(cairo_t* cr, const box& b, const corners& radii);
void fill_rounded(cairo_t* cr, const box& b, const corners& radii, const colour& c);
// A 1-pixel outline that lies just inside the box.
void outline_rounded(cairo_t* cr, const box& b, const corners& radii, const colour& c);

// One line of text in a font given as a Pango description ("DejaVu Sans Bold 13px"), laid out
// with fixed font options so that the pixels do not depend on the desktop's settings.
class text_line {
public:
    text_line(cairo_t* cr, const std::string& text, const std::string& font, double letter_spacing = 0);
    ~text_line();
    text_line(const text_line&) = delete;
    text_line& operator=(const text_line&) = delete;

    // The ink extents and the baseline, relative to the layout's top left corner.
    box ink() const { return m_ink; }
    double baseline() const { return m_baseline; }
    // Draws the text with the layout's top left corner at the point.
    void draw(cairo_t* cr, point origin, const colour& c) const;

private:
    PangoLayout* m_layout;
    box m_ink;
    double m_baseline;
};

}  // namespace art
