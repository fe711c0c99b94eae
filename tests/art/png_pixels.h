#pragma once
// A PNG file's pixels, read with cairo, with colours compared in 8-bit channels.

#include <cairo.h>

#include <filesystem>
#include <string>

#include "tools/draw_art/palette.h"

struct rgba {
    int red = 0, green = 0, blue = 0, alpha = 0;
    bool operator==(const rgba&) const = default;
};

rgba to_rgba(const art::colour& c);
// Whether two opaque colours lie within `tolerance` of each other in every channel.
bool near(const rgba& a, const rgba& b, int tolerance);
std::string describe(const rgba& c);

class png_pixels {
public:
    explicit png_pixels(const std::filesystem::path& file);
    ~png_pixels();
    png_pixels(const png_pixels&) = delete;
    png_pixels& operator=(const png_pixels&) = delete;

    bool loaded() const { return cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS; }
    int width() const;
    int height() const;
    // The colour without premultiplied alpha.
    rgba at(int x, int y) const;

private:
    cairo_surface_t* m_surface;
};
