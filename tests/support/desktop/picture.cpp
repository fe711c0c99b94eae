/*
 * Picture owns one cairo image surface in 24-bit RGB, or none, which makes it empty with size 0×0.
 * Load, screen capture and crop each build a fresh surface of that layout, so every pixel is read
 * as 0xRRGGBB from a 32-bit word. Direct pixel writes sit between cairo_surface_flush and
 * cairo_surface_mark_dirty, as cairo requires for touching image data. The copy constructor
 * deep-copies through crop, and assignment swaps surfaces.
 */
#include "support/desktop/picture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

cairo_surface_t* new_surface(int width, int height)
{
    // Negative sizes are clamped to 0, giving a zero-sized surface instead of a failed one.
    return cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(width, 0), std::max(height, 0));
}

std::uint32_t* row(cairo_surface_t* surface, int y)
{
    // Rows are addressed by the stride, which can exceed width × 4.
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface));
}

}  // namespace

Picture::Picture(const Picture& other)
{
    // Copying an empty picture leaves it empty. Otherwise a crop of the whole area makes an
    // independent copy of the pixels.
    if (!other.m_surface)
        return;
    *this = other.crop({0, 0, other.width(), other.height()});
}

// other is a by-value copy. After the swap it destroys the old surface when it goes out of scope.
Picture& Picture::operator=(Picture other)
{
    std::swap(m_surface, other.m_surface);
    return *this;
}

Picture::~Picture()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

Picture Picture::load(const std::filesystem::path& png)
{
    cairo_surface_t* read = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(read) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(read);
        // An unreadable PNG gives an empty picture.
        return {};
    }
    // Drawn onto a picture of 24-bit colour, so that every picture has the same layout.
    Picture picture(new_surface(cairo_image_surface_get_width(read), cairo_image_surface_get_height(read)));
    cairo_t* cr = cairo_create(picture.m_surface);
    cairo_set_source_surface(cr, read, 0, 0);
    // SOURCE replaces the new surface's pixels with the PNG's instead of blending onto them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(read);
    cairo_surface_flush(picture.m_surface);
    return picture;
}

Picture Picture::screen(const std::optional<Area>& area)
{
    // The display comes from the DISPLAY environment variable. If none can be opened, the picture
    // is empty.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    Area taken{0, 0, attributes.width, attributes.height};
    if (area) {
        // The area is clipped to the screen. Example: {1900, 0, 100, 50} on a 1920-pixel-wide
        // screen gives x 1900 and width 20.
        taken.x = std::clamp(area->x, 0, attributes.width);
        taken.y = std::clamp(area->y, 0, attributes.height);
        taken.width = std::clamp(area->width, 0, attributes.width - taken.x);
        taken.height = std::clamp(area->height, 0, attributes.height - taken.y);
    }
    // An area clipped to nothing gives an empty picture without asking the X server.
    XImage* image = taken.width > 0 && taken.height > 0
                        ? XGetImage(display, root, taken.x, taken.y, static_cast<unsigned>(taken.width),
                                    static_cast<unsigned>(taken.height), AllPlanes, ZPixmap)
                        : nullptr;
    Picture picture;
    if (image) {
        picture = Picture(new_surface(image->width, image->height));
        cairo_surface_flush(picture.m_surface);
        for (int y = 0; y < image->height; ++y) {
            std::uint32_t* out = row(picture.m_surface, y);
            for (int x = 0; x < image->width; ++x)
                out[x] = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
        }
        cairo_surface_mark_dirty(picture.m_surface);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return picture;
}

int Picture::width() const
{
    return m_surface ? cairo_image_surface_get_width(m_surface) : 0;
}

int Picture::height() const
{
    return m_surface ? cairo_image_surface_get_height(m_surface) : 0;
}

std::uint32_t Picture::pixel(int x, int y) const
{
    // Outside the picture the result is 0, which reads the same as a black pixel.
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return 0;
    return row(m_surface, y)[x] & 0xFFFFFF;
}

Picture Picture::crop(const Area& area) const
{
    // right is at least left and bottom at least top, so an area off the picture gives 0×0.
    // Example: {-5, -5, 10, 10} on a 100×100 picture gives the 5×5 corner.
    const int left = std::clamp(area.x, 0, width()), top = std::clamp(area.y, 0, height());
    const int right = std::clamp(area.x + area.width, left, width()), bottom = std::clamp(area.y + area.height, top, height());
    Picture part(new_surface(right - left, bottom - top));
    cairo_surface_flush(part.m_surface);
    for (int y = top; y < bottom; ++y)
        std::copy(row(m_surface, y) + left, row(m_surface, y) + right, row(part.m_surface, y - top));
    cairo_surface_mark_dirty(part.m_surface);
    return part;
}

long Picture::differing(const Picture& other, int tolerance) const
{
    // Different sizes count as every pixel of this picture differing, at least 1. An empty picture
    // against a 3×3 one gives 1, and a 3×3 against a 4×4 gives 9.
    if (width() != other.width() || height() != other.height())
        return std::max(1L, static_cast<long>(width()) * height());
    long count = 0;
    for (int y = 0; y < height(); ++y) {
        for (int x = 0; x < width(); ++x) {
            const std::uint32_t a = pixel(x, y), b = other.pixel(x, y);
            // Shifts 0, 8 and 16 select blue, green and red, and a pixel counts once however many
            // channels differ. Example: tolerance 2, 0x102030 against 0x102034: blue differs by 4,
            // so the pixel is counted.
            for (int shift = 0; shift <= 16; shift += 8) {
                if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) {
                    ++count;
                    break;
                }
            }
        }
    }
    return count;
}

bool Picture::save(const std::filesystem::path& png) const
{
    // An empty picture is not written, and the result is false.
    return m_surface && cairo_surface_write_to_png(m_surface, png.c_str()) == CAIRO_STATUS_SUCCESS;
}
