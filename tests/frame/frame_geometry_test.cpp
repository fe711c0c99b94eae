/*
 * Checks the pure geometry of the main window's frame, which is fed one frame_metrics value, here
 * the main page's. with_defaults first turns any value not above zero into its default.
 * initial_frame_rect then places the window from its stored coordinates and the virtual-screen
 * extent. frame_hit_test, frame_min_max and frame_shape answer the questions the window system
 * asks about hit zones, size limits and the window's region.
 */
#include "app/frame/frame_geometry.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using ui::Point;
using ui::Rect;

// The main page's metrics.
const frame_metrics page{720, 720, 500, 1, 54, 9};

TEST(FrameGeometryTest, MetricsThatAreNotAboveZeroTakeTheirDefaults)
{
    EXPECT_EQ(with_defaults(page), page);
    // A value of zero or below takes its default; 800 and 2 stay, and -5 in the last place becomes
    // 9.
    EXPECT_EQ(with_defaults({-1, -1, -1, -1, -1, -1}), (frame_metrics{500, 500, 500, 8, 32, 9}));
    EXPECT_EQ(with_defaults({0, 800, 0, 2, 0, -5}), (frame_metrics{500, 800, 500, 2, 32, 9}));
}

TEST(FrameGeometryTest, TheWindowOpensCentredAtItsStoredPlaceOrAtTheOrigin)
{
    // Two 1920 x 1080 monitors side by side give an extent of 3840 x 1080.
    const Point two_monitors{3840, 1080};
    // Each row gives the stored winx and winy, the screen extent and the rectangle expected; the
    // page's window is 722 by 500.
    const struct {
        const char* name;
        frame_metrics metrics;
        int winx, winy;
        Point extent;
        Rect expected;
    } cases[] = {
        {"never placed: centred on both monitors", page, -99, -99, two_monitors, {1559, 290, 2281, 790}},
        {"stored", page, 100, 200, two_monitors, {100, 200, 822, 700}},
        {"on the second monitor", page, 3000, 500, two_monitors, {3000, 500, 3722, 1000}},
        {"right edge one short of the extent", page, 3117, 579, two_monitors, {3117, 579, 3839, 1079}},
        {"right edge at the extent", page, 3118, 100, two_monitors, {0, 100, 722, 600}},
        {"bottom edge at the extent", page, 100, 580, two_monitors, {100, 0, 822, 500}},
        {"x of 0", page, 0, 100, two_monitors, {0, 100, 722, 600}},
        {"the largest numbers", page, std::numeric_limits<int>::max(), std::numeric_limits<int>::max() - 100, two_monitors,
         {0, 0, 722, 500}},
        {"closed while maximised", page, -1, -1, two_monitors, {0, 0, 722, 500}},
        {"only winx never placed", page, -99, 300, two_monitors, {0, 300, 722, 800}},
        {"only winy never placed", page, 300, -99, two_monitors, {300, 0, 1022, 500}},
        {"no extent", page, -99, -99, {0, 1080}, {0, 0, 722, 500}},
        {"no metrics", with_defaults({}), -99, -99, {1920, 1080}, {702, 290, 1218, 790}},
    };
    // Each axis is settled on its own. 3118 + 722 = 3840 reaches the extent, so x goes to 0 while
    // y stays; 3117 + 722 = 3839 does not. -99 on both axes centres the window, (3840 - 722) / 2 =
    // 1559 and (1080 - 500) / 2 = 290. -99 on one axis only, or -1 from a maximised close, gives 0
    // on that axis.
    for (const auto& c : cases)
        EXPECT_EQ(initial_frame_rect(c.metrics, c.winx, c.winy, c.extent), c.expected) << c.name;
}

TEST(FrameGeometryTest, HitZonesOfTheMainWindow)
{
    // With the page's metrics, the outer 1-pixel ring is the frame border and the caption band
    // runs down to row 53.
    const Point size{722, 500};
    const struct {
        Point at;
        ui::LRESULT expected;
    } cases[] = {
        {{0, 0}, ui::HTTOPLEFT},       {{721, 0}, ui::HTTOPRIGHT},      {{360, 0}, ui::HTTOP},
        {{0, 499}, ui::HTBOTTOMLEFT},  {{721, 499}, ui::HTBOTTOMRIGHT}, {{360, 499}, ui::HTBOTTOM},
        {{0, 1}, ui::HTCAPTION},       {{721, 53}, ui::HTCAPTION},      {{360, 1}, ui::HTCAPTION},
        {{360, 53}, ui::HTCAPTION},    {{0, 54}, ui::HTLEFT},           {{721, 54}, ui::HTRIGHT},
        {{0, 498}, ui::HTLEFT},        {{1, 54}, ui::HTCLIENT},         {{720, 498}, ui::HTCLIENT},
        {{360, 54}, ui::HTCLIENT},
    };
    // Rows 1 to 53 are caption across the full width, x 0 and 721 included, so the caption wins
    // over the left and right edges there. Row 0 and row 499 are the top and bottom edges, and
    // their end pixels are the corners.
    for (const auto& c : cases)
        EXPECT_EQ(frame_hit_test(page, c.at, size), c.expected) << c.at.x << "," << c.at.y;

    // A wider border and a caption lower than the border keep the same order of rules.
    const frame_metrics wide{500, 500, 500, 8, 4, 9};
    // With an 8-pixel border, row 7 is still top border. Row 8 at x 7 is left edge, because the
    // caption of 4 ends above the border.
    EXPECT_EQ(frame_hit_test(wide, {7, 7}, {516, 500}), ui::HTTOPLEFT);
    EXPECT_EQ(frame_hit_test(wide, {100, 7}, {516, 500}), ui::HTTOP);
    EXPECT_EQ(frame_hit_test(wide, {7, 8}, {516, 500}), ui::HTLEFT);
    EXPECT_EQ(frame_hit_test(wide, {508, 492}, {516, 500}), ui::HTBOTTOMRIGHT);
}

TEST(FrameGeometryTest, WidthIsFixedAndHeightReachesTheWorkArea)
{
    ui::MINMAXINFO info{};
    info.ptMaxSize = {1920, 1040};
    // The maximum track height is the work area's height plus 2 (1040 + 2 = 1042), while the width
    // stays fixed at 722.
    frame_min_max(page, {0, 0, 1920, 1040}, info);
    // The maximised position is -1, -1, putting the 1-pixel border just outside the work area.
    EXPECT_EQ(info.ptMaxPosition, (Point{-1, -1}));
    EXPECT_EQ(info.ptMinTrackSize, (Point{722, 500}));
    EXPECT_EQ(info.ptMaxTrackSize, (Point{722, 1042}));
    EXPECT_EQ(info.ptMaxSize, (Point{1920, 1040}));

    frame_min_max(page, {1920, 30, 3840, 1080}, info);
    // A work area from y 30 to 1080 is 1050 high, so the track limit is 1052.
    EXPECT_EQ(info.ptMaxTrackSize, (Point{722, 1052}));
}

TEST(FrameGeometryTest, ShapeIsRoundedAndTheWorkAreaWhileMaximised)
{
    // The region is in window coordinates; its rounded corners leave out (0, 0) and (721, 499).
    const ui::Region normal = frame_shape(page, {100, 200, 822, 700}, false, {0, 0, 1920, 1040});
    EXPECT_EQ(normal.Extents(), (Rect{0, 0, 722, 500}));
    EXPECT_FALSE(normal.Contains({0, 0}));
    EXPECT_FALSE(normal.Contains({721, 499}));
    EXPECT_TRUE(normal.Contains({4, 4}));
    EXPECT_TRUE(normal.Contains({0, 250}));
    // The window's position does not change the region; only its size and state do.
    EXPECT_TRUE(normal == frame_shape(page, {0, 0, 722, 500}, false, {}));

    // Maximised at the work area's left edge: the whole window, its corners included.
    const ui::Region maximised = frame_shape(page, {0, 30, 722, 1070}, true, {0, 30, 1920, 1070});
    // Maximised, the region is the plain rectangle of the work area's size, 1040 high from the 30
    // to 1070 span.
    EXPECT_TRUE(maximised == ui::Region::FromRect({0, 0, 722, 1040}));
    EXPECT_TRUE(maximised.Contains({0, 0}));
    // Placed by the system with its sizing border outside the work area.
    EXPECT_TRUE(frame_shape(page, {-1, -1, 721, 1042}, true, {0, 0, 1920, 1040}) ==
                ui::Region::FromRect({1, 1, 723, 1041}));
    // On a second monitor.
    EXPECT_TRUE(frame_shape(page, {1920, 0, 2642, 1080}, true, {1920, 0, 3840, 1080}) ==
                ui::Region::FromRect({0, 0, 722, 1080}));
}

}  // namespace
