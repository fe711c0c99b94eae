/*
 * Builds window shapes as cairo integer regions held by a shared pointer whose deleter is
 * cairo_region_destroy, so copies of a Region share one cairo region. FromRect and RoundRect are
 * the only ways to make one; the other members query or compare it through cairo.
 */
#include "platform/ui/region.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace ui {

Region::Region(cairo_region_t* region) : m_region(region, cairo_region_destroy) {}

Region Region::FromRect(Rect rect)
{
    // Negative widths or heights clamp to 0, so an inverted rect gives an empty region.
    const cairo_rectangle_int_t r{rect.left, rect.top, std::max(0, rect.width()), std::max(0, rect.height())};
    return Region(cairo_region_create_rectangle(&r));
}

Region Region::RoundRect(Rect rect, int ellipse_width, int ellipse_height)
{
    // The one-pixel shrink keeps the right and bottom edges inside the given ones.
    const int width = std::max(0, rect.width() - 1);
    const int height = std::max(0, rect.height() - 1);
    const double rx = std::clamp(ellipse_width, 0, width) / 2.0;
    const double ry = std::clamp(ellipse_height, 0, height) / 2.0;
    cairo_region_t* region = cairo_region_create();
    for (int row = 0; row < height; ++row) {
        // Distance of the row's centre from the nearest horizontal edge, within the corner band.
        const double from_edge = std::min(row, height - 1 - row) + 0.5;
        int inset = 0;
        // Each row in a corner band is inset by the ellipse's horizontal gap at that height. With
        // rx = ry = 4, the top row has from_edge 0.5 and dy 0.875, sqrt(1 - 0.766) is about 0.484,
        // and the inset is round(4 - 1.94) = 2.
        if (ry > 0 && from_edge < ry) {
            const double dy = (ry - from_edge) / ry;
            inset = static_cast<int>(std::lround(rx - rx * std::sqrt(std::max(0.0, 1.0 - dy * dy))));
        }
        const cairo_rectangle_int_t line{rect.left + inset, rect.top + row, width - 2 * inset, 1};
        // Rows whose insets meet add nothing.
        if (line.width > 0)
            cairo_region_union_rectangle(region, &line);
    }
    return Region(region);
}

bool Region::operator==(const Region& other) const
{
    return cairo_region_equal(m_region.get(), other.m_region.get());
}

bool Region::Contains(Point point) const
{
    return cairo_region_contains_point(m_region.get(), point.x, point.y);
}

Rect Region::Extents() const
{
    cairo_rectangle_int_t r;
    cairo_region_get_extents(m_region.get(), &r);
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

}  // namespace ui
