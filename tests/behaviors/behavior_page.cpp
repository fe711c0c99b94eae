/*
 * Builds the headless test page with the program's behaviors registered, and makes the
 * coded-colour pictures the slider draws from.
 */
#include "behavior_page.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace behavior_test {

// The page starts as an empty body, and the markup is loaded only once the view has the registry's
// handler.
behavior_page::behavior_page(const std::string& markup, int width, int height,
                             std::map<std::string, std::string> resources)
    : page("<body></body>", width, height, std::move(resources))
{
    register_page_behaviors(registry);
    page.view.set_behavior_handler(registry.handler());
    EXPECT_TRUE(page.view.load(markup));
}

std::map<std::string, std::string> slider_pictures(bool with_bar, bool with_marker)
{
    std::map<std::string, std::string> found;
    if (with_bar) {
        // There are 684 columns: the first 15 are start_colour, the last 15 are end_colour and the
        // 654 between are body_colour.
        std::vector<unsigned> columns(684, body_colour);
        std::fill_n(columns.begin(), 15, start_colour);
        std::fill_n(columns.end() - 15, 15, end_colour);
        found["res-vl:sliderfront.png"] = html_test::png_cells(1, 131, columns);
    }
    if (with_marker)
        found["res-vl:sliderpos.png"] = html_test::png_cells(15, 107, {marker_colour});
    return found;
}

}  // namespace behavior_test
