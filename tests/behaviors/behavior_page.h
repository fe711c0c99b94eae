#pragma once
// A headless page with the program's behaviors registered, coded-colour pictures for the
// slider, and the painted picture of a page.

#include <map>
#include <string>
#include <vector>

#include "app/behaviors/page_behaviors.h"
#include "platform/html/behavior_registry.h"
#include "support/page/page_fixture.h"

namespace behavior_test {

struct behavior_page {
    behavior_page(const std::string& markup, int width, int height, std::map<std::string, std::string> resources = {});

    html::element by_id(const std::string& id) { return page.by_id(id); }
    void mouse(html::mouse_event type, int x, int y, unsigned buttons = html::main_button)
    {
        page.view.mouse(type, x, y, buttons);
    }

    html::behavior_registry registry;  // outlives the view, which asks it for behaviors
    html_test::page page;
};

// The slider's pictures in coded colours: the bar's first 15 columns (the start handle), its
// middle and its last 15 columns (the end handle); the marker in one colour.
constexpr unsigned start_colour = 0xFF0000;
constexpr unsigned body_colour = 0x00FF00;
constexpr unsigned end_colour = 0x0000FF;
constexpr unsigned marker_colour = 0xFF00FF;
// "res-vl:sliderfront.png" and "res-vl:sliderpos.png", each when asked for.
std::map<std::string, std::string> slider_pictures(bool with_bar = true, bool with_marker = true);

// The page painted once on white.
struct picture {
    explicit picture(html_test::page& painted) : width(painted.view.width()), pixels(painted.pixels()) {}
    unsigned at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }  // 0xRRGGBB
    bool operator==(const picture&) const = default;

    int width;
    std::vector<unsigned> pixels;
};

}  // namespace behavior_test
