#pragma once
// Drawing helpers for behaviors and for the layer itself: decoded images, image parts,
// nine-part frames, the engine's own pictures, polygons with gradients, element text and an
// off-screen canvas. All of it draws through cairo.

#include <cairo.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/html/element.h"

namespace html {

class image {
public:
    // Decodes PNG bytes; null when they are not a PNG picture.
    static std::shared_ptr<image> from_png(std::string_view bytes);
    // Takes ownership of an image surface; null for a surface in error.
    static std::shared_ptr<image> adopt(cairo_surface_t* surface);
    // A transparent picture of the given size to draw into.
    static std::shared_ptr<image> blank(int width, int height);
    ~image();
    image(const image&) = delete;
    image& operator=(const image&) = delete;

    int width() const;
    int height() const;
    cairo_surface_t* surface() const { return m_surface; }

    void draw(cairo_t* cr, double x, double y) const;
    // Draws the part `source` (image pixels) scaled into `target`.
    void draw_part(cairo_t* cr, const rect& target, const rect& source) const;
    // Draws the picture as a frame of nine parts: the corners keep their size, the edges
    // and the middle stretch. Insets are in image pixels: top, right, bottom, left.
    void draw_nine_part(cairo_t* cr, const rect& target, int top, int right, int bottom, int left) const;
    void clear();

private:
    explicit image(cairo_surface_t* surface) : m_surface(surface) {}
    cairo_surface_t* m_surface;
};

// The layer's own pictures: "theme:v-spin-plus-<part>", "theme:v-spin-minus-<part>"
// (part: normal, hover, pressed, disabled) and "stock:arrow-down"; null for other names.
std::shared_ptr<image> engine_image(const std::string& url);

struct color {
    double red = 0, green = 0, blue = 0, alpha = 1;  // 0..1
};
struct point {
    double x = 0, y = 0;
};
struct gradient_stop {
    double offset = 0;
    html::color color;
};

// Fills the closed polygon with a linear gradient from (x0, y0) to (x1, y1) and strokes its
// outline one pixel wide.
void fill_polygon(cairo_t* cr, const std::vector<point>& points, point from, point to,
                  const std::vector<gradient_stop>& stops, const color& stroke);

// The element's font and colour, as its style gives them.
struct text_style {
    std::string font;      // a Pango font description
    color foreground;
    double letter_spacing = 0;  // pixels between characters
};
text_style element_text_style(const element& el);
// Size in pixels of the text as `style` draws it.
std::pair<int, int> measure_text(cairo_t* cr, const text_style& style, const std::wstring& text);
void draw_text(cairo_t* cr, const text_style& style, const std::wstring& text, double x, double y);
// Where a text too wide for its line loses its characters: at its end, or, for a path, at the
// end of its folders, so that its last component (a file's name) stays whole; a name too
// wide by itself loses its start.
enum class ellipsis { end, path };
// One line of text in the box, centred vertically and cut with an ellipsis when too wide.
void draw_text_ellipsized(cairo_t* cr, const text_style& style, const std::wstring& text, const rect& box,
                          ellipsis where = ellipsis::end);

// An off-screen picture of an element's size that is redrawn only when marked dirty.
class canvas {
public:
    // Makes the picture fit the size (a new size marks it dirty); answers true when the
    // caller should redraw it, then counts it as clean.
    bool prepare(int width, int height);
    void mark_dirty() { m_dirty = true; }
    const std::shared_ptr<image>& picture() const { return m_picture; }
    void paint(cairo_t* cr, double x, double y) const;

private:
    std::shared_ptr<image> m_picture;
    bool m_dirty = true;
};

}  // namespace html
