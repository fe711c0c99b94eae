// The main frame on the headless backend with the real main page and the real engine.

#include "app/frame/main_frame.h"

#include "app/settings/settings_manager.h"
#include "platform/ui/backend.h"
#include "platform/ui/cursor.h"
#include "platform/ui/input.h"
#include "support/served_resources.h"

#include <gtest/gtest.h>

namespace {

using ui::Rect;

// Every test starts from default settings and two side-by-side 1920 x 1080 monitors whose work
// areas stop 40 pixels short of the bottom. TearDown puts back a single monitor and default
// settings, so no test inherits another's screen or stored place.
class MainFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        main_settings::instance() = main_settings();
        // Two monitors of 1920 x 1080 side by side, each with a panel of 40 pixels at the bottom.
        ui::SetHeadlessMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}}});
    }
    void TearDown() override
    {
        ui::SetHeadlessMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}});
        main_settings::instance() = main_settings();
    }

    // WM_NCHITTEST takes screen coordinates, so the offset inside the window is added to the
    // window's top left.
    ui::LRESULT hit(CMainFrame& frame, int x, int y)
    {
        const Rect window = frame.GetWindowRect();
        return frame.SendMessage(ui::WM_NCHITTEST, 0, ui::MakePointParam({window.left + x, window.top + y}));
    }
};

TEST_F(MainFrameTest, OpensCentredAtThePagesSizeAndStoresItsPlaceWhenClosed)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    EXPECT_EQ(frame.Metrics(), (frame_metrics{720, 720, 500, 1, 54, 9}));
    // Centred on the whole 3840-wide extent and on the monitor's full height, the same numbers
    // initial_frame_rect gives.
    EXPECT_EQ(frame.GetWindowRect(), (Rect{1559, 290, 2281, 790}));
    EXPECT_EQ(frame.View().GetClientRect(), (Rect{0, 0, 722, 500}));
    EXPECT_EQ(frame.GetWindowText(), L"Veltrano Rud");
    EXPECT_TRUE(frame.View().AcceptsFiles());
    EXPECT_EQ(frame.MinTrackSize(), (ui::Point{722, 500}));
    EXPECT_EQ(frame.MaxTrackSize(), (ui::Point{722, 1042}));

    frame.SetWindowPos({100, 120, 822, 620});
    // Destroying the window stores its top left in the settings.
    frame.DestroyWindow();
    EXPECT_EQ(main_settings::instance().winx, 100);
    EXPECT_EQ(main_settings::instance().winy, 120);

    // A second frame opens at the place the first one stored.
    CMainFrame next;
    ASSERT_TRUE(next.Create());
    EXPECT_EQ(next.GetWindowRect(), (Rect{100, 120, 822, 620}));
}

TEST_F(MainFrameTest, WhenTheScreenChangesTheWindowGoesWhereItWouldOpenOnTheNewScreen)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    struct row {
        const char* change;
        Rect before;
        std::vector<ui::Monitor> monitors;
        Rect after;
    };
    const row rows[] = {
        {"the right monitor goes", {2500, 300, 3222, 800}, {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}}, {0, 300, 722, 800}},
        {"the screen shrinks below the window", {100, 500, 822, 1000}, {{{0, 0, 1024, 768}, {0, 0, 1024, 768}}}, {100, 0, 822, 500}},
        {"the window still fits", {100, 120, 822, 620}, {{{0, 0, 1024, 768}, {0, 0, 1024, 768}}}, {100, 120, 822, 620}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.change);
        // The two monitors come back before each row, so the window can stand at its "before"
        // place, which may lie on the right monitor.
        ui::SetHeadlessMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}}});
        frame.SetWindowPos(r.before);
        ui::SetHeadlessMonitors(r.monitors);
        const ui::Point extent = ui::VirtualScreenExtent();
        // The window handles the change from the message's new extent: 2500 + 722 is past 1920, so
        // x becomes 0; 500 + 500 is past 768, so y becomes 0.
        frame.SendMessage(ui::WM_DISPLAYCHANGE, 0, ui::MakeSizeParam(extent.x, extent.y));
        EXPECT_EQ(frame.GetWindowRect(), r.after);
    }
    // A maximised window is the window manager's to place.
    frame.SendMessage(ui::WM_SYSCOMMAND, ui::SC_MAXIMIZE);
    const Rect maximised = frame.GetWindowRect();
    frame.SendMessage(ui::WM_DISPLAYCHANGE, 0, ui::MakeSizeParam(1024, 768));
    // A maximised window keeps its place through a display change.
    EXPECT_EQ(frame.GetWindowRect(), maximised);
}

TEST_F(MainFrameTest, TheCaptionStripAndTheOuterPixelsAreTheFramesTheRestIsThePages)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    EXPECT_EQ(hit(frame, 0, 0), ui::HTTOPLEFT);
    EXPECT_EQ(hit(frame, 360, 499), ui::HTBOTTOM);
    EXPECT_EQ(hit(frame, 300, 30), ui::HTCAPTION);
    EXPECT_EQ(hit(frame, 0, 300), ui::HTLEFT);

    // Over the view the page keeps its own area and lets the caption strip and the frame line
    // through to the frame; the pointer takes the shape of the border under it.
    const struct {
        int x, y;
        ui::Cursor cursor;
    } moves[] = {
        {360, 499, ui::Cursor::size_ns}, {0, 300, ui::Cursor::size_we},     {0, 0, ui::Cursor::size_nwse},
        {0, 499, ui::Cursor::size_nesw}, {721, 499, ui::Cursor::size_nwse}, {300, 30, ui::Cursor::arrow},
        // The close box covers the top right corner.
        {721, 0, ui::Cursor::arrow},
    };
    for (const auto& move : moves) {
        // The move goes to the view; where the page lets a point through, the frame sets the
        // pointer to match the border under it.
        ui::DeliverMouseMove(frame.View(), {move.x, move.y}, 0);
        EXPECT_EQ(ui::CurrentCursor(), move.cursor) << move.x << "," << move.y;
    }
}

TEST_F(MainFrameTest, TheShapeIsRoundedSquareWhileMaximisedAndSetOnlyWhenItChanges)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    ASSERT_TRUE(frame.GetWindowRgn());
    EXPECT_FALSE(frame.GetWindowRgn()->Contains({0, 0}));
    EXPECT_TRUE(frame.GetWindowRgn()->Contains({4, 4}));

    // A move keeps the shape object: the same shape is not set again.
    const cairo_region_t* shape = frame.GetWindowRgn()->get();
    frame.SetWindowPos({200, 100, 922, 600});
    // A resize to the same size must keep the region object.
    frame.SendMessage(ui::WM_SIZE, ui::SIZE_RESTORED, ui::MakeSizeParam(722, 500));
    EXPECT_EQ(frame.GetWindowRgn()->get(), shape);

    frame.SendMessage(ui::WM_SYSCOMMAND, ui::SC_MAXIMIZE);
    ASSERT_TRUE(frame.IsZoomed());
    // Maximised, the window fills the left monitor's work area to 1040 high and keeps its width of
    // 722.
    EXPECT_EQ(frame.GetWindowRect(), (Rect{0, 0, 722, 1040}));
    EXPECT_TRUE(*frame.GetWindowRgn() == ui::Region::FromRect({0, 0, 722, 1040}));

    frame.SendMessage(ui::WM_SYSCOMMAND, ui::SC_RESTORE);
    EXPECT_EQ(frame.GetWindowRect(), (Rect{200, 100, 922, 600}));
    EXPECT_FALSE(frame.GetWindowRgn()->Contains({0, 0}));
    // After the restore, the region is rounded again with radius 9 over 723 by 501.
    EXPECT_TRUE(*frame.GetWindowRgn() == ui::Region::RoundRect({0, 0, 723, 501}, 9, 9));
}

TEST_F(MainFrameTest, APageWithoutMetricsGivesTheDefaultsAndNoPageNoWindow)
{
    // Served instead of the main page, a page without metrics gives the default metrics, and the
    // window is 500 + 2 * 8 = 516 wide.
    const ServedResources without_metrics({{{L"DEFAULT", L"HTML"}, "<html><body>page</body></html>"}});
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    EXPECT_EQ(frame.Metrics(), (frame_metrics{500, 500, 500, 8, 32, 9}));
    EXPECT_EQ(frame.GetWindowRect().width(), 516);
    EXPECT_EQ(frame.GetWindowRect().height(), 500);

    // With no page served at all, Create fails and no window is left behind.
    const ServedResources nothing;
    CMainFrame failed;
    EXPECT_FALSE(failed.Create());
    EXPECT_FALSE(failed.IsWindow());
}

}  // namespace
