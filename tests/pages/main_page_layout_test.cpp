// The main page's geometry and its state at load, from the real page and style sheet.

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>

#include "app/resources/program_resources.h"
#include "pages/fixture/main_page.h"

using pages_test::main_page;

namespace {

// Returns an empty rect when the element has no content box, after recording a non-fatal failure,
// so the calling test goes on and its comparisons fail instead of the test stopping here.
html::rect content_box(const html::element& el, html::relative_to origin = html::relative_to::view) {
    auto box = el.location(html::box::content, origin);
    EXPECT_TRUE(box.has_value()) << "no box";
    return box.value_or(html::rect{});
}

}  // namespace

// Each metric is read as a style attribute of the root and parsed as a base-10 integer. A missing
// attribute parses from "" to 0, which fails, since every expected value is nonzero.
TEST(MainPage, CarriesThePageMetricsOfTheMainWindow) {
    main_page m;
    const html::element root = m.page.view.root();
    const std::pair<const char*, long> metrics[] = {
        {"-client_min_width", 720}, {"-client_max_width", 720}, {"-client_min_height", 500},
        {"-xp_frame_delta", 1},     {"-xp_caption_height", 54}, {"-xp_round_corner", 9},
    };
    for (const auto& [name, expected] : metrics) {
        const std::wstring text = root.style_attribute(name).value_or(L"");
        EXPECT_EQ(std::wcstol(text.c_str(), nullptr, 10), expected) << name;
    }
}

// The body's box follows from the metrics: x = 1 (the frame line), y = 54 (the caption height),
// and a height of 445 = 500 - 54 - 1 at the 500-pixel minimum height.
TEST(MainPage, FillsTheWindowUnderTheCaptionAndInsideTheFrameLine) {
    main_page m;
    html_test::page& p = m.page;
    const html::element root = p.view.root();
    EXPECT_EQ(content_box(root.select_first("body"), html::relative_to::root), (html::rect{1, 54, 720, 445}));
    EXPECT_EQ(content_box(p.by_id("slider0")).width, 684);

    // The window buttons stand flush in the top right corner, the open button in the caption.
    const html::rect buttons = p.border_box("sys_boxes");
    EXPECT_EQ(buttons.right(), main_page::width);
    EXPECT_EQ(buttons.top, 0);
    EXPECT_EQ(buttons.height, 19);
    EXPECT_EQ(p.border_box("browse-button"), (html::rect{8, 13, 42, 41}));

    // The rows below the slider keep to the window's bottom, inside the frame line.
    EXPECT_EQ(p.border_box("go-button").bottom(), main_page::height - 1 - 8);
    // Resizing to 600 shows that the rows follow the bottom edge rather than a fixed position.
    p.view.resize(main_page::width, 600);
    EXPECT_EQ(p.border_box("go-button").bottom(), 600 - 1 - 8);
    EXPECT_EQ(p.border_box("play-button").top, p.border_box("slider0").bottom());
}

// A point outside all three zones (-1) belongs to the frame: the caption or the frame line.
TEST(MainPage, LeavesTheCaptionAndTheFrameLineToTheFrame) {
    main_page m;
    const html::element root = m.page.view.root();
    // The zones in which the page keeps the mouse: the body's content box, the window
    // buttons and the open button (content boxes relative to the root).
    const html::rect zones[] = {content_box(root.select_first("body"), html::relative_to::root),
                                content_box(m.page.by_id("sys_boxes"), html::relative_to::root),
                                content_box(m.page.by_id("browse-button"), html::relative_to::root)};
    // Returns the index of the first zone that contains the point, or -1. The body starts below
    // the caption, so it never overlaps the two button zones.
    auto zone_of = [&](int x, int y) {
        for (int i = 0; i < 3; ++i)
            if (zones[i].contains(x, y)) return i;
        return -1;
    };
    struct point_case {
        int x, y, zone;
    };
    // Boxes contain their left and top edges but not their right and bottom ones. With the body at
    // left 1, width 720, top 54, height 445, the points (720, 498) and (1, 300) are inside, and
    // (721, 300), (300, 499), (0, 300) and (120, 53) are outside.
    const point_case cases[] = {
        {400, 30, -1}, {300, 5, -1}, {5, 20, -1}, {120, 53, -1},  // caption
        {0, 300, -1},  {721, 300, -1}, {300, 499, -1},             // frame line
        {300, 54, 0},  {1, 300, 0},  {720, 498, 0},                // page
        {715, 10, 1},  {630, 0, 1},                                // window buttons
        {20, 30, 2},                                               // open button
    };
    for (const auto& c : cases) EXPECT_EQ(zone_of(c.x, c.y), c.zone) << c.x << "," << c.y;
}

TEST(MainPage, StartsWithNoFileTheSliderDisabledAndTheLengthField) {
    main_page m;
    html_test::page& p = m.page;
    const html::element file = p.by_id("input_file");
    EXPECT_EQ(file.attribute("file"), L"none");
    EXPECT_EQ(file.inner_text(), L"Drag an audio/video file here, or open a file");

    const html::element slider = p.by_id("slider0");
    EXPECT_TRUE(slider.has_state(html::state_disabled));
    for (const char* name : {"current_time", "full_time", "start_time", "end_time"})
        EXPECT_EQ(slider.attribute(name), L"0") << name;
    EXPECT_EQ(slider.select_first("popup").attribute("id"), L"poptime");

    for (const char* id : {"start_time", "length_time", "end_time"}) {
        const html::element field = p.by_id(id);
        for (const char* name : {"time", "time_min", "time_max", "focus"}) EXPECT_EQ(field.attribute(name), L"0") << id;
        EXPECT_TRUE(field.select_first(".time_selector_plus")) << id;
        EXPECT_TRUE(field.select_first(".time_selector_minus")) << id;
    }
    // location answers a value only for a laid-out element. At the start, the Length field is
    // shown and the End field is hidden, which matches the menu's "Length" value.
    EXPECT_TRUE(p.by_id("length_time").location(html::box::border, html::relative_to::view));
    EXPECT_FALSE(p.by_id("end_time").location(html::box::border, html::relative_to::view));
    EXPECT_EQ(p.view.root().select_first(".time_selector_menu").get_value(), html::value::from_string(L"Length"));
    EXPECT_FALSE(p.by_id("set_end").has_state(html::state_checked));

    // The play button is shown and the pause button is hidden until playback.
    EXPECT_FALSE(p.by_id("pause-button").location(html::box::border, html::relative_to::view));
    EXPECT_TRUE(p.by_id("play-button").location(html::box::border, html::relative_to::view));
    EXPECT_EQ(p.by_id("read-time-label").inner_text(), L"00:00:00.000");
    EXPECT_EQ(p.by_id("full-time-label").inner_text(), L"00:00:00.000");

    EXPECT_EQ(p.by_id("fade-in").get_value(), html::value::from_int(1));
    EXPECT_EQ(p.by_id("fade-out").get_value(), html::value::from_int(1));
    EXPECT_EQ(p.by_id("volume-adjuster").get_value(), html::value::from_float(1.0));
}

// Only pictures the renderer actually requested are recorded in requested_urls. The test draws the
// page, then brings up the other states before drawing again.
TEST(MainPage, EveryPictureItNamesIsOneOfTheProgramsResources) {
    main_page m;
    html_test::page& p = m.page;
    // Pictures are asked for when first drawn: those of states and popups once they show.
    p.pixel(0, 0);
    // Swapping play and pause makes the pause picture get drawn.
    p.by_id("play-button").set_style_attribute("display", L"none");
    p.by_id("pause-button").set_style_attribute("display", L"block");
    const html::rect choice = *p.view.root().select_first(".time_selector_menu").location(html::box::border,
                                                                                          html::relative_to::view);
    // Hovering the Length/End menu draws its hover state.
    p.view.mouse(html::mouse_event::move, choice.left + 5, choice.top + 5);
    p.by_id("poptime").show_popup_at(100, 200);
    p.pixel(0, 0);
    for (const char* name : {"COMMON-STYLES.HTML", "xpframe.png", "btn_fileopen.png", "system_min.png",
                             "system_max.png", "system_close.png", "btn_setstart.png", "btn_setend.png",
                             "select_menu_back.png", "sliderback.png", "popback.png", "btn_stop.png", "btn_play.png",
                             "btn_pause.png", "btn_preview.png", "effects.png", "edit_back.png", "btn_help.png",
                             "btn_export.png"}) {
        const std::string url = std::string("res-vl:") + name;
        EXPECT_NE(std::find(p.requested_urls.begin(), p.requested_urls.end(), url), p.requested_urls.end()) << url;
    }
    // Every requested URL that starts with "res-vl:" must be found in the program's resources, not
    // only the listed ones. rfind with position 0 is a prefix test.
    for (const auto& url : p.requested_urls) {
        if (url.rfind("res-vl:", 0) == 0) {
            EXPECT_TRUE(load_program_url(url).has_value()) << url;
        }
    }
}

// The check uses the widest time the field can show.
TEST(MainPage, TimeFieldsLeaveRoomBetweenTheirLastDigitAndTheSpinButtons) {
    main_page m;
    html_test::page& p = m.page;
    for (const char* id : {"start_time", "length_time"}) {
        SCOPED_TRACE(id);
        const html::element field = p.by_id(id);
        field.set_attribute("time", L"88888888");  // 24:41:28.888: ink in every digit
        const html::rect content = content_box(field);
        EXPECT_EQ(content.width, 178);
        EXPECT_EQ(content.height, 26);
        const auto plus = field.select_first(".time_selector_plus").location(html::box::border, html::relative_to::view);
        ASSERT_TRUE(plus);
        const std::vector<unsigned> shown = p.pixels();
        // The scan runs over the field's content box, from its left edge up to the plus button's
        // left edge. It tracks the leftmost and rightmost columns that have ink.
        int first_ink = content.right(), last_ink = -1;
        for (int y = content.top; y < content.bottom(); ++y)
            for (int x = content.left; x < plus->left; ++x)
                if ((shown[y * main_page::width + x] & 0xFF) < 0x80) {
                    first_ink = std::min(first_ink, x);
                    last_ink = std::max(last_ink, x);
                }
        EXPECT_GE(first_ink, content.left + 10) << "the text begins 10 pixels in";
        // Counts the blank columns between the last ink and the plus button. For example, with
        // plus->left = 190 and last_ink = 186, the gap is 3 columns.
        EXPECT_GE(plus->left - 1 - last_ink, 3) << "a few pixels before the spin buttons";
    }
}
