/*
 * Checks what the engine draws: sprite cells chosen by hover and pressed states, nine-part frames
 * stretched over a box, and which image names the engine itself provides. Pictures come from
 * png_cells and png_frame through the fixture's handler map, and p.pixel reads one colour back as
 * 0xRRGGBB after the page is drawn.
 */
#include <gtest/gtest.h>

#include "support/page/page_fixture.h"
#include "platform/html/graphics.h"

using html_test::page;

// The three colours are laid out as 10-pixel cells side by side, so each -10px step of
// background-position shows the next colour: red normally, green on hover, blue while pressed.
TEST(PagePaint, SpriteCellFollowsHoverAndPressedStates) {
    page p("<style>body { margin: 0 } #b { width: 10px; height: 10px; background: url(res-vl:s.png) no-repeat 0 0 }"
           "#b:hover { background-position: -10px 0 } #b:active { background-position: -20px 0 }</style>"
           "<body><div id=b></div></body>",
           100, 50, {{"res-vl:s.png", html_test::png_cells(10, 10, {0xFF0000, 0x00FF00, 0x0000FF})}});
    EXPECT_EQ(p.pixel(5, 5), 0xFF0000u);
    p.view.mouse(html::mouse_event::move, 5, 5);
    EXPECT_EQ(p.pixel(5, 5), 0x00FF00u);
    p.view.mouse(html::mouse_event::down, 5, 5, html::main_button);
    EXPECT_EQ(p.pixel(5, 5), 0x0000FFu);
    p.view.mouse(html::mouse_event::up, 5, 5, html::main_button);
    // After the release, moving away from the box drops both hover and active, so the first cell
    // returns.
    p.view.mouse(html::mouse_event::move, 50, 40);
    EXPECT_EQ(p.pixel(5, 5), 0xFF0000u);
    // The pointer leaving the page takes every hover with it.
    p.view.mouse(html::mouse_event::move, 5, 5);
    // The leave event carries no point inside the page, and the hover must still be cleared from
    // every element, up to the root.
    p.view.mouse(html::mouse_event::leave, -1, -1);
    EXPECT_EQ(p.pixel(5, 5), 0xFF0000u);
    EXPECT_FALSE(p.view.root().has_state(html::state_hover));
}

TEST(PagePaint, NinePartFrameKeepsCornersAndStretchesEdges) {
    // A 12 x 12 picture: a 4-pixel red border around a green middle, drawn over 60 x 30.
    page p("<style>body { margin: 0 } #f { width: 60px; height: 30px; "
           "-background-nine-part: url(res-vl:frame.png) 4 4 4 4 }</style><body><div id=f></div></body>",
           100, 50, {{"res-vl:frame.png", html_test::png_frame(12, 12, 4, 0xFF0000, 0x00FF00)}});
    struct sample { int x, y; unsigned colour; };
    // With a 60 x 30 box the bottom-right corner covers x 56 to 59 and y 26 to 29, since 60 - 4 =
    // 56; x 61 is past the box, on the white page.
    const sample samples[] = {
        {0, 0, 0xFF0000}, {3, 3, 0xFF0000}, {4, 4, 0x00FF00},     // top-left corner keeps 4 pixels
        {56, 26, 0xFF0000}, {55, 25, 0x00FF00}, {59, 29, 0xFF0000}, // bottom-right corner
        {30, 2, 0xFF0000}, {30, 27, 0xFF0000}, {2, 15, 0xFF0000},  // stretched edges stay 4 pixels thick
        {30, 15, 0x00FF00}, {61, 15, 0xFFFFFF},                    // middle stretched, nothing outside
    };
    for (const auto& s : samples) EXPECT_EQ(p.pixel(s.x, s.y), s.colour) << s.x << "," << s.y;
}

TEST(PagePaint, EngineImagesAreTheLayersOwn) {
    // theme: and stock: names are answered by the engine itself.
    for (const char* name : {"theme:v-spin-plus-normal", "theme:v-spin-plus-hover", "theme:v-spin-minus-pressed",
                             "theme:v-spin-minus-disabled", "stock:arrow-down"})
        EXPECT_NE(html::engine_image(name), nullptr) << name;
    // A name the engine does not know, or one meant for the load-data handler, gives null.
    EXPECT_EQ(html::engine_image("theme:v-spin-plus-other"), nullptr);
    EXPECT_EQ(html::engine_image("res-vl:x.png"), nullptr);
}
