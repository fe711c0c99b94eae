// The waveform slider on the real main page and pictures: the time bubble stays inside the
// window with its tail under the marker, and the marker's picture ends inside the slider's bed.

#include <gtest/gtest.h>

#include "pages/fixture/main_page.h"

using pages_test::main_page;

namespace {

constexpr unsigned marker_red = 0xC94A4A;
constexpr unsigned bubble_dark = 0x2B2F3A;

// The main page with a file of a minute loaded: the slider enabled, half of it selected.
html::element loaded_slider(html_test::page& p) {
    const html::element slider = p.by_id("slider0");
    slider.set_state(0, html::state_disabled);
    slider.set_attribute("full_time", L"60000");
    slider.set_attribute("end_time", L"30000");
    slider.send_event(html::edit_value_changed, 0xCA45, slider);
    return slider;
}

}  // namespace

TEST(SliderBubble, StaysInsideTheWindowWithItsTailUnderTheMarker) {
    // Pointer x on the seek strip, relative to the track's left end (7 pixels into the slider).
    for (int along : {0, 300, 640, 669, 900}) {
        SCOPED_TRACE(along);
        main_page m;
        html_test::page& p = m.page;
        const html::element slider = loaded_slider(p);
        const html::rect content = *slider.location(html::box::content, html::relative_to::view);
        const int y = content.top + 110;
        p.view.mouse(html::mouse_event::move, content.left + 7, y);
        p.view.mouse(html::mouse_event::down, content.left + 7, y, html::main_button);
        p.view.mouse(html::mouse_event::move, content.left + 7 + along, y, html::main_button);
        const html::rect bubble = p.border_box("poptime");
        EXPECT_GE(bubble.left, 0);
        EXPECT_LE(bubble.right(), main_page::width);
        // The marker's line, and the tail's tip right under it, above the bubble's body.
        const int marker = content.left + std::min(along, 669) + 7;
        EXPECT_EQ(p.pixel(marker, content.top + 60), marker_red);
        EXPECT_EQ(p.pixel(marker, bubble.top + 4), bubble_dark);
        EXPECT_NE(p.pixel(marker - 5, bubble.top + 2), bubble_dark) << "the tail is narrow at its tip";
        if (along == 669) p.save_png((pages_test::artefacts_folder() / "slider_bubble_at_the_end.png").string());
        p.view.mouse(html::mouse_event::up, content.left + 7 + along, y, html::main_button);
        EXPECT_FALSE(p.by_id("poptime").is_popup_shown());
    }
}

TEST(SliderBubble, TheMarkerEndsInsideTheSlidersBed) {
    main_page m;
    html_test::page& p = m.page;
    const html::element slider = loaded_slider(p);
    slider.set_attribute("current_time", L"30000");
    slider.send_event(html::edit_value_changed, 0xCA45, slider);
    const html::rect content = *slider.location(html::box::content, html::relative_to::view);
    int marker = -1;
    for (int x = content.left; x < content.right() && marker < 0; ++x)
        if (p.pixel(x, content.top + 60) == marker_red) marker = x;
    ASSERT_GE(marker, 0) << "no marker";
    int last_red = -1;
    for (int y = content.top; y < content.bottom() + 20; ++y)
        if (p.pixel(marker, y) == marker_red) last_red = y;
    // The bed (SLIDERBACK) is 116 rows high; its bottom edge is its last row.
    EXPECT_LT(last_red, content.top + 116 - 1);
    EXPECT_GE(last_red, content.top + 104) << "the line crosses the seek strip";
}
