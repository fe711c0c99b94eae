#pragma once
// A window shape: a set of pixels in window coordinates, compared by content.

#include "platform/ui/window_messages.h"

#include <memory>

typedef struct _cairo_region cairo_region_t;

namespace ui {

class Region {
public:
    // Exactly the rectangle.
    static Region FromRect(Rect rect);
    // The rectangle with corners rounded by an ellipse of the given width and height. As the
    // program's shapes expect, the right and bottom edges lie one pixel inside the given ones:
    // (0, 0, w + 1, h + 1) covers a window of w x h pixels.
    static Region RoundRect(Rect rect, int ellipse_width, int ellipse_height);

    bool operator==(const Region& other) const;
    bool Contains(Point point) const;
    Rect Extents() const;
    cairo_region_t* get() const { return m_region.get(); }

private:
    explicit Region(cairo_region_t* region);
    std::shared_ptr<cairo_region_t> m_region;
};

}  // namespace ui
