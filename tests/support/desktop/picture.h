#pragma once
// Pictures of the screen and of rendered pages, compared pixel by pixel: a cairo image of
// 24-bit colour read from a PNG file or taken from the X screen ($DISPLAY) directly.

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
    Area moved(int dx, int dy) const { return {x + dx, y + dy, width, height}; }
    int centre_x() const { return x + width / 2; }
    int centre_y() const { return y + height / 2; }
    bool operator==(const Area&) const = default;
};

class Picture {
public:
    Picture() = default;
    Picture(const Picture& other);
    Picture(Picture&& other) noexcept : m_surface(std::exchange(other.m_surface, nullptr)) {}
    Picture& operator=(Picture other);
    ~Picture();

    // An empty picture when the file cannot be read.
    static Picture load(const std::filesystem::path& png);
    // The screen, or the area of it, as it is now; empty without a display.
    static Picture screen(const std::optional<Area>& area = std::nullopt);

    bool empty() const { return !m_surface; }
    int width() const;
    int height() const;
    // 0xRRGGBB; 0 outside the picture.
    std::uint32_t pixel(int x, int y) const;
    // The part inside the area (clipped to the picture).
    Picture crop(const Area& area) const;
    // Pixels that differ between the two (of the same size) by more than the tolerance in any
    // colour channel; every pixel when the sizes differ.
    long differing(const Picture& other, int tolerance = 0) const;
    bool save(const std::filesystem::path& png) const;

private:
    explicit Picture(cairo_surface_t* surface) : m_surface(surface) {}
    cairo_surface_t* m_surface = nullptr;
};
