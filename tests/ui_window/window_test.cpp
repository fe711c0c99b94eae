/*
 * Drives a frameless TestFrame on a real X display the way a user would. xdotool moves and presses
 * the pointer, xwininfo and xprop report what the window manager and X server see, and ImageMagick
 * screenshots check the painted pixels. Each external tool runs through run_pumping or inside
 * pump_until, so GTK keeps answering the X server while the test waits. FramelessWindowTest opens
 * the frame centred and waits for the server to report that geometry before a test acts. Later
 * tests open modal Box dialogs over the frame and drag a file in from the separate drag_source
 * program.
 */
#include "window_harness.h"

#include "support/process.h"
#include "support/temp_folder.h"

#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"
#include "platform/ui/thread_timer.h"
#include "platform/ui/virtual_keys.h"

#include "base/text_convert.h"

#include <glib.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>

namespace {

using ui::Rect;

// These match PaintedView's paint colours. background is what shows wherever no window covers the
// root.
const std::string caption_red = "srgb(204,51,51)";
const std::string body_blue = "srgb(51,102,204)";
const std::string background = "srgb(0,0,0)";

// The program's first start: a 722 x 500 frame centred on the screens' extent.
Rect centred_rect()
{
    const ui::Point extent = ui::VirtualScreenExtent();
    // With the 1920 x 1080 extent the first test implies, (1920 - 722) / 2 = 599 and (1080 - 500)
    // / 2 = 290.
    const int x = (extent.x - 722) / 2, y = (extent.y - 500) / 2;
    return {x, y, x + 722, y + 500};
}

XGeometry expected(const Rect& r)
{
    // The shape is left empty, and XGeometry's == ignores it anyway.
    return {r.left, r.top, r.width(), r.height(), ""};
}

void xdotool(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "xdotool");
    // Runs while pumping, so the frame keeps handling the events the tool causes. A failing tool
    // counts as a test failure, but the test goes on.
    EXPECT_EQ(run_pumping(arguments), 0);
}

std::string screenshot(const TempFolder& temp)
{
    const std::string png = (temp / "screen.png").string();
    // Each call overwrites the same file in the temp folder.
    EXPECT_EQ(run_pumping({"import", "-window", "root", png}), 0);
    return png;
}

class FramelessWindowTest : public ::testing::Test {
protected:
    void Open(bool wide = false)
    {
        frame = std::make_unique<TestFrame>(wide);
        ASSERT_TRUE(frame->Create(centred_rect()));
        frame->ShowWindow(ui::SW_SHOW);
        xid = xid_of(*frame);
        ASSERT_NE(xid, 0u);
        // Waits until the X server reports the frame at the centred rectangle. pump_for then adds
        // a short pause before the test acts.
        ASSERT_TRUE(pump_until([&] { return geometry_of(xid) == expected(centred_rect()); })) << geometry_of(xid).x;
        pump_for(200);
    }

    // Presses the left button and waits until the frame has asked the window manager for the
    // drag, and a little more for the window manager to take the pointer.
    void press_and_wait_for(ui::WPARAM command)
    {
        // Cleared first, so only the commands caused by this press are compared, and exactly one
        // must arrive.
        frame->commands.clear();
        xdotool({"mousedown", "1"});
        EXPECT_TRUE(pump_until([&] { return !frame->commands.empty(); }));
        EXPECT_EQ(frame->commands, std::vector<ui::WPARAM>{command});
        pump_for(300);
    }

    std::unique_ptr<TestFrame> frame;
    unsigned long xid = 0;
};

TEST_F(FramelessWindowTest, OpensCentredWithoutDecorationsAndShowsItsDrawing)
{
    Open();
    EXPECT_EQ(centred_rect(), (Rect{599, 290, 1321, 790}));
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", xid);
    // Zero frame extents mean the window manager adds no border or title bar.
    EXPECT_NE(run_process({"xprop", "-id", id, "_NET_FRAME_EXTENTS"}).output.find("= 0, 0, 0, 0"), std::string::npos);
    // A shape extent of the full window size at 0,0 shows that a shape is set. A full rectangle
    // would show no shape at all.
    EXPECT_EQ(geometry_of(xid).shape, "722x500+0+0");

    TempFolder temp;
    const std::string png = screenshot(temp);
    EXPECT_EQ(pixel_of(png, 599 + 300, 290 + 20), caption_red);
    EXPECT_EQ(pixel_of(png, 599 + 300, 290 + 300), body_blue);
    // The rounded corners let the screen's background through.
    EXPECT_EQ(pixel_of(png, 599, 290), background);
    EXPECT_EQ(pixel_of(png, 599 + 721, 290 + 499), background);
    // A point 5 pixels in from the corner already lies inside the rounded outline, so it shows the
    // caption.
    EXPECT_EQ(pixel_of(png, 599 + 5, 290 + 5), caption_red);
}

TEST_F(FramelessWindowTest, PressAndDragOnTheCaptionMovesIt)
{
    Open();
    // 899,310 is point 300,20 of the frame, within the 54-pixel caption strip.
    xdotool({"mousemove", "899", "310"});
    press_and_wait_for(ui::SC_MOVE);
    xdotool({"mousemove", "950", "340"});
    pump_for(100);
    xdotool({"mousemove", "999", "360"});
    pump_for(100);
    xdotool({"mouseup", "1"});
    // The pointer ended 100,50 away from the press, so the frame moves from 599,290 to 699,340 and
    // keeps its size.
    EXPECT_TRUE(pump_until([&] { return geometry_of(xid) == XGeometry{699, 340, 722, 500, ""}; }))
        << geometry_of(xid).x << "," << geometry_of(xid).y;
}

TEST_F(FramelessWindowTest, DoubleClickOnTheCaptionMaximisesAndRestores)
{
    Open(true);
    // The two clicks of a pair may reach the server far apart on a busy machine: what is tested
    // is what a double click does, not the user's double-click time.
    g_object_set(gtk_settings_get_default(), "gtk-double-click-time", 10000, nullptr);
    const Rect work = frame->WorkArea();
    xdotool({"mousemove", "899", "310"});
    xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    EXPECT_TRUE(pump_until([&] { return geometry_of(xid) == expected(work) && frame->IsZoomed(); }));
    pump_for(300);
    // A point near the screen's top, meant to fall in the caption of the frame that now fills the
    // work area.
    xdotool({"mousemove", "899", "20"});
    xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    EXPECT_TRUE(pump_until([&] { return geometry_of(xid) == expected(centred_rect()) && !frame->IsZoomed(); }));
}

TEST_F(FramelessWindowTest, DragOnTheBottomBorderChangesOnlyTheHeightAndNeverBelowTheMinimum)
{
    Open();
    const auto drag = [&](int from_y, int to_y) {
        xdotool({"mousemove", "899", std::to_string(from_y)});
        // The press lands on the frame's last row, 290 + 499, the 1-pixel bottom border, and must
        // start the size command for that border.
        press_and_wait_for(ui::SC_SIZE + 6);
        xdotool({"mousemove", "899", std::to_string((from_y + to_y) / 2)});
        pump_for(100);
        xdotool({"mousemove", "899", std::to_string(to_y)});
        pump_for(100);
        xdotool({"mouseup", "1"});
    };
    // Dragging 80 pixels down grows the height from 500 to 580, while x, y and width stay the
    // same.
    drag(290 + 499, 290 + 579);
    EXPECT_TRUE(pump_until([&] { return geometry_of(xid) == XGeometry{599, 290, 722, 580, ""}; })) << geometry_of(xid).height;
    // The view's client area must follow the new size.
    EXPECT_TRUE(pump_until([&] { return frame->view.GetClientRect() == Rect{0, 0, 722, 580}; }));
    // Dragging 379 pixels up would give a height of 201, but the 500 minimum track size holds it
    // at 500.
    drag(290 + 579, 290 + 200);
    EXPECT_TRUE(pump_until([&] { return geometry_of(xid) == XGeometry{599, 290, 722, 500, ""}; })) << geometry_of(xid).height;
}

TEST_F(FramelessWindowTest, MaximiseFillsTheWorkAreaAndRestoreBringsBackSizeAndRoundedShape)
{
    Open(true);
    const Rect work = frame->WorkArea();
    // Sent straight to the frame, without the pointer, so only the command path is exercised.
    frame->SendMessage(ui::WM_SYSCOMMAND, ui::SC_MAXIMIZE);
    EXPECT_TRUE(pump_until([&] { return geometry_of(xid) == expected(work) && frame->IsZoomed(); }));
    pump_for(200);
    // No corner is cut off while maximised.
    TempFolder temp;
    // A caption-red pixel at the work area's top-left shows the maximised frame has no corner cut.
    EXPECT_EQ(pixel_of(screenshot(temp), work.left, work.top), caption_red);

    frame->SendMessage(ui::WM_SYSCOMMAND, ui::SC_RESTORE);
    EXPECT_TRUE(pump_until([&] { return geometry_of(xid) == expected(centred_rect()) && !frame->IsZoomed(); }));
    // The rounded shape is awaited separately, since it may come back after the geometry.
    EXPECT_TRUE(pump_until([&] { return geometry_of(xid).shape == "722x500+0+0"; })) << geometry_of(xid).shape;
    pump_for(200);
    const std::string png = screenshot(temp);
    EXPECT_EQ(pixel_of(png, 599, 290), background);
    EXPECT_EQ(pixel_of(png, 599 + 300, 290 + 300), body_blue);
}

TEST_F(FramelessWindowTest, AMaximisedFixedWidthFrameKeepsItsWidthAndReachesTheWorkAreasHeight)
{
    Open();
    const Rect work = frame->WorkArea();
    frame->SendMessage(ui::WM_SYSCOMMAND, ui::SC_MAXIMIZE);
    // The window manager keeps the frame at the work area's left edge, 722 wide and as high
    // as the work area.
    const XGeometry maximised{work.left, work.top, 722, work.height(), ""};
    EXPECT_TRUE(pump_until([&] { return geometry_of(xid) == maximised && frame->IsZoomed(); }))
        << geometry_of(xid).x << "," << geometry_of(xid).y << " " << geometry_of(xid).width << "x" << geometry_of(xid).height;
    // A shape that covers the whole window is no shape to the X server.
    EXPECT_TRUE(pump_until([&] { return geometry_of(xid).shape.empty(); })) << geometry_of(xid).shape;
    pump_for(200);
    TempFolder temp;
    EXPECT_EQ(pixel_of(screenshot(temp), work.left, work.top), caption_red) << "no corner is cut off";

    frame->SendMessage(ui::WM_SYSCOMMAND, ui::SC_RESTORE);
    EXPECT_TRUE(pump_until([&] { return geometry_of(xid) == expected(centred_rect()) && !frame->IsZoomed(); }));
    EXPECT_TRUE(pump_until([&] { return geometry_of(xid).shape == "722x500+0+0"; })) << geometry_of(xid).shape;
    pump_for(200);
    EXPECT_EQ(pixel_of(screenshot(temp), 599, 290), background) << "the round corner is back";
}

TEST_F(FramelessWindowTest, TheViewGetsMouseWheelKeysAndFocusFromTheDisplay)
{
    Open();
    PaintedView& view = frame->view;
    view.messages.clear();
    // 899,490 is point 300,200 of the view, in the blue body.
    xdotool({"mousemove", "899", "490"});
    xdotool({"click", "1"});
    // X button 5 is one wheel step down, which must arrive as a WM_MOUSEWHEEL delta of -120 in the
    // high word.
    xdotool({"click", "5"});
    xdotool({"type", "a"});
    xdotool({"key", "Left"});
    // Waits for two WM_KEYDOWN messages, one for 'a' and one for Left. The second search starts
    // just after the first message found.
    ASSERT_TRUE(pump_until([&] {
        const auto* left = view.find(ui::WM_KEYDOWN);
        return left && view.find(ui::WM_KEYDOWN, left - view.messages.data() + 1);
    }));
    EXPECT_TRUE(view.HasFocus());
    const auto* down = view.find(ui::WM_LBUTTONDOWN);
    ASSERT_TRUE(down);
    EXPECT_EQ(ui::PointFromParam(down->lparam), (ui::Point{300, 200}));
    EXPECT_EQ(down->wparam & ui::MK_LBUTTON, ui::MK_LBUTTON);
    EXPECT_TRUE(view.find(ui::WM_LBUTTONUP));
    const auto* wheel = view.find(ui::WM_MOUSEWHEEL);
    ASSERT_TRUE(wheel);
    EXPECT_EQ(static_cast<std::int16_t>(wheel->wparam >> 16), -120);
    const auto* key = view.find(ui::WM_KEYDOWN);
    // The key-down carries the upper-case key code 'A', while WM_CHAR carries the typed 'a'.
    EXPECT_EQ(key->wparam, static_cast<ui::WPARAM>('A'));
    ASSERT_TRUE(view.find(ui::WM_CHAR));
    EXPECT_EQ(view.find(ui::WM_CHAR)->wparam, static_cast<ui::WPARAM>('a'));
    EXPECT_EQ(view.find(ui::WM_KEYDOWN, key - view.messages.data() + 1)->wparam, ui::VK_LEFT);
}

// A box of 420 x 220 with one view over its client area; a fixed box keeps that size.
class Box : public ui::Dialog {
public:
    explicit Box(ui::Window* owner, bool fixed = false) : ui::Dialog(owner), m_fixed(fixed) {}
    PaintedView view;

protected:
    ui::LRESULT WindowProc(unsigned message, ui::WPARAM wparam, ui::LPARAM lparam) override
    {
        if (message == ui::WM_CREATE) {
            // Sized on creation and titled, so xdotool can find the box by name.
            SetWindowPos({0, 0, 420, 220});
            SetWindowText(L"box-under-test");
            return view.CreateChild(*this) ? 0 : -1;
        }
        if (message == ui::WM_GETMINMAXINFO && m_fixed) {
            auto* limits = reinterpret_cast<ui::MINMAXINFO*>(lparam);
            // A fixed box pins both limits to its creation size.
            limits->ptMinTrackSize = limits->ptMaxTrackSize = {420, 220};
            return 0;
        }
        return DefWindowProc(message, wparam, lparam);
    }

private:
    bool m_fixed;
};

// The window's properties as xprop prints them, once the window manager has managed it (has
// told the actions it allows); empty when it did not in time.
std::string managed_properties(unsigned long xid)
{
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", xid);
    std::string properties;
    // Polls xprop until the allowed actions include close, taken as the sign that the window
    // manager has managed the window.
    pump_until([&] {
        properties = run_process({"xprop", "-id", id, "_NET_WM_WINDOW_TYPE", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS"}).output;
        return properties.find("_NET_WM_ACTION_CLOSE") != std::string::npos;
    });
    return properties;
}

// A fixed box says so: a dialog whose only functions (_MOTIF_WM_HINTS: flags, functions, ...)
// are moving (0x4) and closing (0x20). openbox draws its title bar buttons whatever the hints
// say, but neither maximises nor resizes such a window.
TEST_F(FramelessWindowTest, AFixedSizeBoxOffersOnlyMovingAndClosingAndAResizableBoxKeepsResizing)
{
    Open();
    for (const bool fixed : {true, false}) {
        SCOPED_TRACE(fixed ? "fixed" : "resizable");
        Box box(&frame->view, fixed);
        std::string properties;
        // Caps the wait for the box to be mapped at 30 seconds.
        const gint64 limit = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
        const unsigned timer = ui::SetTimer(50, [&](unsigned self) {
            const bool mapped = box.widget() && gtk_widget_get_mapped(box.widget());
            if (!mapped && g_get_monotonic_time() < limit)
                return;
            ui::KillTimer(self);
            // Properties are read only if the box got mapped. Either way the box is ended, so
            // DoModal returns.
            if (mapped)
                properties = managed_properties(xid_of(box));
            box.EndDialog(ui::IDOK);
        });
        EXPECT_EQ(box.DoModal(), ui::IDOK);
        ui::KillTimer(timer);
        const auto has = [&](const char* text) { return properties.find(text) != std::string::npos; };
        EXPECT_TRUE(has("_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG")) << properties;
        // The flags 0x3 and functions 0x24 must appear only for the fixed box.
        EXPECT_EQ(has("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x24,"), fixed) << properties;
        EXPECT_TRUE(has("_NET_WM_ACTION_MOVE")) << properties;
        EXPECT_EQ(has("_NET_WM_ACTION_RESIZE"), !fixed) << properties;
        EXPECT_EQ(has("_NET_WM_ACTION_MAXIMIZE_HORZ"), !fixed) << properties;
    }
}

TEST_F(FramelessWindowTest, ATimerFiresAboutTenTimesASecondWhileAModalBoxIsOpen)
{
    Open();
    Box box(&frame->view);
    int ticks = 0;
    gint64 first = 0, last = 0;
    bool box_shown = false, owner_insensitive = false;
    // With a 100 ms interval, 21 ticks span 20 intervals, about two seconds at the expected rate.
    const unsigned timer = ui::SetTimer(100, [&](unsigned) {
        const gint64 now = g_get_monotonic_time();
        if (++ticks == 1)
            first = now;
        if (ticks == 5) {
            // At the fifth tick the box must be visible under its title and the owner frame must
            // be insensitive.
            box_shown = run_process({"xdotool", "search", "--onlyvisible", "--name", "box-under-test"}).exit_code == 0;
            owner_insensitive = !gtk_widget_is_sensitive(frame->widget());
        }
        if (ticks == 21) {
            last = now;
            box.EndDialog(ui::IDOK);
        }
    });
    EXPECT_EQ(box.DoModal(), ui::IDOK);
    ui::KillTimer(timer);
    EXPECT_EQ(ticks, 21);
    EXPECT_TRUE(box_shown);
    EXPECT_TRUE(owner_insensitive);
    EXPECT_TRUE(gtk_widget_is_sensitive(frame->widget()));
    // Divides 20 intervals by the measured time: 2,000,000 microseconds gives 10.00 ticks a
    // second.
    std::printf("timer inside the modal box: %.2f ticks a second\n", 20.0 * G_USEC_PER_SEC / static_cast<double>(last - first));
}

TEST_F(FramelessWindowTest, AFileDraggedFromAnotherProgramArrivesAsItsPath)
{
    Open();
    TempFolder temp;
    // The name holds spaces, a dollar sign and quotes, which must survive the trip through a file
    // URI.
    const std::string path = (temp / "a b $x 'q'.mp3").string();
    write_file(path, "");
    // drag_source takes the path and shows its window at 40,40.
    const gchar* argv[] = {DRAG_SOURCE, path.c_str(), "40", "40", nullptr};
    GPid source = 0;
    ASSERT_TRUE(g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &source,
                              nullptr));
    std::string found;
    ASSERT_TRUE(pump_until([&] {
        found = run_process({"xdotool", "search", "--onlyvisible", "--name", "drag-source"}).output;
        return !found.empty();
    }));
    // stoul reads the first window id that xdotool printed.
    const XGeometry from = geometry_of(std::stoul(found));
    const int x = from.x + from.width / 2, y = from.y + from.height / 2;
    pump_for(300);
    xdotool({"mousemove", std::to_string(x), std::to_string(y)});
    xdotool({"mousedown", "1"});
    // The pointer moves in steps with pauses, so the helper's drag starts and the frame sees
    // motion over its body before the drop. The last two points lie in the view's body.
    for (const auto& [to_x, to_y] : std::vector<std::pair<int, int>>{{x + 10, y + 10}, {x + 40, y + 30}, {500, 400}, {899, 490}, {900, 500}}) {
        pump_for(250);
        xdotool({"mousemove", std::to_string(to_x), std::to_string(to_y)});
    }
    pump_for(300);
    xdotool({"mouseup", "1"});
    // view.dropped is filled from the WM_DROPFILES that the drop delivers to the view.
    EXPECT_TRUE(pump_until([&] { return !frame->view.dropped.empty(); }));
    EXPECT_EQ(frame->view.dropped, std::vector<std::wstring>{narrow_to_wide(path)});
    // The helper keeps running after the drop, so it is sent SIGTERM and its pid is closed.
    kill(source, SIGTERM);
    g_spawn_close_pid(source);
}

}  // namespace
