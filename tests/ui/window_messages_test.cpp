/*
 * Drives recording windows with creation, posting, mouse and key events and compares logged
 * message order, cursors and rects with what each test expects. Windows log into a shared
 * MessageLog that codes() turns into name:hex strings, often with hit tests filtered out.
 * FramelessFrameTest answers hit tests in both a frame and its view so presses on caption and
 * border rows become frame commands. The last test sets headless monitors and restores a single
 * screen at its end.
 */
#include "recording_windows.h"

#include "platform/ui/backend.h"
#include "platform/ui/cursor.h"
#include "platform/ui/input.h"
#include "platform/ui/virtual_keys.h"

#include <cairo.h>
#include <gtest/gtest.h>

namespace {

using namespace ui;

// WM_USER + 1 logs as 0401, so these log as 0410 and 0464.
constexpr unsigned WM_ZOOM_CHANGED = WM_USER + 0x10;
constexpr unsigned WM_USER_100 = WM_USER + 100;

TEST(WindowMessagesTest, CreationSizeAndDestructionArriveInTheSystemsOrder)
{
    MessageLog log;
    RecordingFrame frame("frame", log);
    RecordingWindow view("view", log);
    // The view fills the frame's 722 x 500 client area and shares its window rect, so a client
    // point is the screen point minus the frame's origin (100, 50).
    ASSERT_TRUE(frame.CreateFrame(L"Veltrano Rud", {100, 50, 822, 550}));
    ASSERT_TRUE(view.CreateChild(frame));
    EXPECT_EQ(view.GetClientRect(), (Rect{0, 0, 722, 500}));
    EXPECT_EQ(view.GetWindowRect(), (Rect{100, 50, 822, 550}));
    EXPECT_EQ(view.ScreenToClient({110, 60}), (Point{10, 10}));

    frame.SetWindowPos({100, 50, 822, 650});
    EXPECT_EQ(view.GetClientRect(), (Rect{0, 0, 722, 600}));
    frame.DestroyWindow();
    EXPECT_FALSE(view.IsWindow());
    // At creation the frame's three entries come before the view's two; on the resize the view's
    // entry comes first; on destruction the frame's does.
    EXPECT_EQ(codes(log), (std::vector<std::string>{"frame:0001", "frame:0005", "frame:0024", "view:0001", "view:0005",
                                                     "view:0005", "frame:0005", "frame:0002", "view:0002"}));
    for (const Received& r : log) {
        if (r.message == WM_SIZE && r.window == "view") {
            EXPECT_EQ(r.wparam, SIZE_RESTORED);
        }
    }
}

TEST(WindowMessagesTest, AFailedCreationStillDestroysTheHalfMadeWindow)
{
    MessageLog log;
    RecordingFrame frame("frame", log);
    ASSERT_TRUE(frame.CreateFrame(L"", {0, 0, 100, 100}));
    RecordingWindow view("view", log);
    // Refusing creation makes CreateChild fail, yet the view still gets its destruction entry and
    // leaves the frame's children.
    view.handler = [](unsigned message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_CREATE)
            return -1;
        return std::nullopt;
    };
    log.clear();
    EXPECT_FALSE(view.CreateChild(frame));
    EXPECT_FALSE(view.IsWindow());
    EXPECT_TRUE(frame.children().empty());
    EXPECT_EQ(codes(log), (std::vector<std::string>{"view:0001", "view:0002"}));
}

TEST(WindowMessagesTest, PostedMessagesRunAfterTheCurrentHandlerAndNeverAfterDestruction)
{
    MessageLog log;
    RecordingFrame frame("frame", log);
    RecordingWindow view("view", log);
    ASSERT_TRUE(frame.CreateFrame(L"", {0, 0, 100, 100}));
    ASSERT_TRUE(view.CreateChild(frame));
    // The sent message runs at once inside this handler, while the two posted ones wait for
    // PumpMessages and arrive in posting order with their wparam.
    view.handler = [&](unsigned message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 1) {
            view.PostMessage(WM_ZOOM_CHANGED, 1);
            view.PostMessage(WM_USER_100);
            EXPECT_EQ(view.SendMessage(WM_USER + 2), 7);
            return 5;
        }
        if (message == WM_USER + 2)
            return 7;
        return std::nullopt;
    };
    log.clear();
    EXPECT_EQ(view.SendMessage(WM_USER + 1), 5);
    EXPECT_EQ(codes(log), (std::vector<std::string>{"view:0401", "view:0402"}));
    PumpMessages();
    EXPECT_EQ(codes(log), (std::vector<std::string>{"view:0401", "view:0402", "view:0410", "view:0464"}));
    EXPECT_EQ(log[2].wparam, 1u);

    log.clear();
    // The view's posted message is dropped by its destruction; only the frame's is delivered.
    view.PostMessage(WM_ZOOM_CHANGED);
    frame.PostMessage(WM_ZOOM_CHANGED);
    view.DestroyWindow();
    PumpMessages();
    EXPECT_EQ(codes(log), (std::vector<std::string>{"view:0002", "frame:0410"}));
    // The handler would answer 7, so 0 shows the send never reached the destroyed view.
    EXPECT_EQ(view.SendMessage(WM_USER + 2), 0);
}

// A frameless frame as the program builds it: a caption strip of 54 pixels and a one-pixel
// border, turned into drags by the frame's hit test where the view answers transparent.
class FramelessFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Handlers go in before creation so every hit test passes through them; both use border 1
        // and caption 54, so their answers agree.
        frame.handler = [&](unsigned message, WPARAM, LPARAM lparam) -> std::optional<LRESULT> {
            if (message == WM_NCHITTEST)
                return frame_hit(frame, lparam, 1, 54);
            return std::nullopt;
        };
        view.handler = [&](unsigned message, WPARAM, LPARAM lparam) -> std::optional<LRESULT> {
            if (message == WM_NCHITTEST)
                return view_hit(view, lparam, 1, 54);
            return std::nullopt;
        };
        ASSERT_TRUE(frame.CreateFrame(L"", {200, 100, 922, 600}));
        ASSERT_TRUE(view.CreateChild(frame));
        log.clear();
    }

    // Lists the frame's non-client presses and double-clicks with their hit code, and its system
    // commands with their code, in log order.
    std::vector<std::string> frame_commands() const
    {
        std::vector<std::string> result;
        for (const Received& r : log) {
            if (r.window == "frame" && (r.message == WM_NCLBUTTONDOWN || r.message == WM_NCLBUTTONDBLCLK))
                result.push_back((r.message == WM_NCLBUTTONDOWN ? "down " : "double ") + std::to_string(r.wparam));
            if (r.window == "frame" && r.message == WM_SYSCOMMAND)
                result.push_back("command " + std::to_string(r.wparam));
        }
        return result;
    }

    MessageLog log;
    RecordingFrame frame{"frame", log};
    RecordingWindow view{"view", log};
};

TEST_F(FramelessFrameTest, PressesOnCaptionAndBordersBecomeMovesAndResizesOfTheFrame)
{
    struct Case {
        Point at;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{300, 20}, {"down 2", "command 61456"}},       // caption: SC_MOVE
        {{300, 499}, {"down 15", "command 61446"}},     // bottom border: SC_SIZE + 6
        {{0, 499}, {"down 16", "command 61447"}},       // bottom-left corner: SC_SIZE + 7
        {{721, 200}, {"down 11", "command 61442"}},     // right border: SC_SIZE + 2
        {{0, 0}, {"down 13", "command 61444"}},         // top-left corner: SC_SIZE + 4
        {{300, 200}, {}},                               // the page's own area
    };
    // Presses 10000 apart never pair into a double click; the next test uses a gap of 200.
    std::uint32_t time = 0;
    for (const Case& c : cases) {
        log.clear();
        time += 10000;
        DeliverMouseDown(view, MouseButton::left, c.at, MK_LBUTTON, time);
        DeliverMouseUp(view, MouseButton::left, c.at, 0);
        EXPECT_EQ(frame_commands(), c.expected) << c.at.x << "," << c.at.y;
    }
    // The log now holds only the page-area case, where the view itself got the press and release.
    EXPECT_EQ(codes(log, {WM_NCHITTEST}), (std::vector<std::string>{"view:0201", "view:0202"}));
    EXPECT_EQ(PointFromParam(log[1].lparam), (Point{300, 200}));
}

TEST_F(FramelessFrameTest, DoubleClickOnTheCaptionTogglesMaximiseAndAMaximisedFrameDoesNotResize)
{
    // Two caption presses 200 apart, the second one pixel off, count as a double click, and the
    // frame ends maximised.
    DeliverMouseDown(view, MouseButton::left, {300, 20}, MK_LBUTTON, 1000);
    DeliverMouseUp(view, MouseButton::left, {300, 20}, 0);
    DeliverMouseDown(view, MouseButton::left, {301, 21}, MK_LBUTTON, 1200);
    EXPECT_EQ(frame_commands(), (std::vector<std::string>{"down 2", "command 61456", "double 2", "command 61488"}));
    EXPECT_TRUE(view.GetParent()->IsZoomed());
    EXPECT_FALSE(view.IsZoomed());

    log.clear();
    // This press hits the bottom border, as in the previous test, yet a maximised frame gets no
    // size command.
    DeliverMouseDown(view, MouseButton::left, {300, 1079}, MK_LBUTTON, 5000);
    EXPECT_EQ(frame_commands(), (std::vector<std::string>{"down 15"}));

    log.clear();
    // A maximised frame gets no move command either; the double click now restores it to its
    // normal rect.
    DeliverMouseDown(view, MouseButton::left, {300, 20}, MK_LBUTTON, 9000);
    DeliverMouseDown(view, MouseButton::left, {300, 20}, MK_LBUTTON, 9100);
    EXPECT_EQ(frame_commands(), (std::vector<std::string>{"down 2", "double 2", "command 61728"}));
    EXPECT_FALSE(frame.IsZoomed());
    EXPECT_EQ(frame.GetWindowRect(), (Rect{200, 100, 922, 600}));
}

TEST_F(FramelessFrameTest, ClientDoubleClicksDragsAndCursors)
{
    // A double click in the page reaches the view as press, release and double-click, and the
    // frame gets none of them.
    DeliverMouseDown(view, MouseButton::left, {300, 200}, MK_LBUTTON, 1000);
    DeliverMouseUp(view, MouseButton::left, {300, 200}, 0);
    DeliverMouseDown(view, MouseButton::left, {300, 200}, MK_LBUTTON, 1100);
    // While the button is held the view gets every move, also over the caption.
    DeliverMouseMove(view, {300, 10}, MK_LBUTTON);
    DeliverMouseUp(view, MouseButton::left, {300, 10}, 0);
    DeliverWheel(view, {300, 200}, -120, 0);
    EXPECT_EQ(codes(log, {WM_NCHITTEST}),
              (std::vector<std::string>{"view:0201", "view:0202", "view:0203", "view:0200", "view:0202", "view:020a"}));
    // The wheel's -120 sits in the high 16 bits of wparam and is read back as signed.
    EXPECT_EQ(static_cast<std::int16_t>(log.back().wparam >> 16), -120);

    struct Case {
        Point at;
        Cursor expected;
        bool view_moves;
    };
    const std::vector<Case> cases = {
        {{300, 499}, Cursor::size_ns, false},
        {{721, 200}, Cursor::size_we, false},
        {{721, 499}, Cursor::size_nwse, false},
        {{0, 499}, Cursor::size_nesw, false},
        {{300, 20}, Cursor::arrow, false},
        {{300, 200}, Cursor::arrow, true},
    };
    for (const Case& c : cases) {
        // Setting the wait cursor first shows that each move chooses the cursor itself.
        SetCursor(Cursor::wait);
        log.clear();
        DeliverMouseMove(view, c.at, 0);
        EXPECT_EQ(CurrentCursor(), c.expected) << c.at.x << "," << c.at.y;
        // Over caption and borders the last entry is the frame's 0020, not a move of the view.
        EXPECT_EQ(codes(log, {WM_NCHITTEST}).back(), c.view_moves ? "view:0200" : "frame:0020");
    }
}

TEST_F(FramelessFrameTest, APointerThatMovesOntoTheCaptionOrABorderLeavesTheView)
{
    DeliverMouseMove(view, {300, 200}, 0);
    DeliverMouseMove(view, {300, 20}, 0);   // caption
    DeliverMouseMove(view, {310, 20}, 0);   // still the caption: no second leave
    DeliverMouseMove(view, {300, 200}, 0);
    DeliverMouseMove(view, {721, 200}, 0);  // right border
    // With hit tests and cursor queries filtered, each crossing out of the page gives the view one
    // 02a3 entry and no move.
    EXPECT_EQ(codes(log, {WM_NCHITTEST, WM_SETCURSOR}),
              (std::vector<std::string>{"view:0200", "view:02a3", "view:0200", "view:02a3"}));
}

TEST(WindowInputTest, KeysFocusAndDisabledWindows)
{
    MessageLog log;
    RecordingFrame frame("frame", log);
    RecordingWindow view("view", log);
    RecordingWindow other("other", log);
    ASSERT_TRUE(frame.CreateFrame(L"", {0, 0, 300, 200}));
    ASSERT_TRUE(view.CreateChild(frame));
    ASSERT_TRUE(other.CreateChild(frame));
    log.clear();
    // The view logs 0007 then 0008 as focus passes to other, which logs its own 0007.
    view.SetFocus();
    other.SetFocus();
    EXPECT_TRUE(other.HasFocus());
    // A press with a character logs the key entry and then the character entry; a release with
    // character 0 logs only one entry.
    DeliverKey(other, VK_TAB, U'\t', true);
    DeliverKey(other, 'A', U'a', true);
    DeliverKey(other, 'A', 0, false);
    // Escape outside a dialog is an ordinary key.
    DeliverKey(other, VK_ESCAPE, 0x1B, true);
    // With the frame disabled, neither the B key nor the press reaches other, so the log ends with
    // the Escape's two entries.
    frame.EnableWindow(false);
    DeliverKey(other, 'B', U'b', true);
    DeliverMouseDown(other, MouseButton::left, {5, 5}, MK_LBUTTON, 0);
    EXPECT_EQ(codes(log, {WM_NCHITTEST}),
              (std::vector<std::string>{"view:0007", "view:0008", "other:0007", "other:0100", "other:0102", "other:0100",
                                        "other:0102", "other:0101", "other:0100", "other:0102"}));
    EXPECT_EQ(log[3].wparam, VK_TAB);
    EXPECT_EQ(log[5].wparam, static_cast<WPARAM>('A'));
    EXPECT_EQ(log[6].wparam, static_cast<WPARAM>(U'a'));
}

TEST(WindowTest, IconsComeFromImageBytes)
{
    // A blank 16 x 16 image written as PNG into memory, each chunk cairo hands over appended to
    // png.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    std::vector<unsigned char> png;
    cairo_surface_write_to_png_stream(
        image,
        [](void* out, const unsigned char* data, unsigned length) {
            static_cast<std::vector<unsigned char>*>(out)->insert(static_cast<std::vector<unsigned char>*>(out)->end(), data,
                                                                  data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(image);
    Frame frame;
    ASSERT_TRUE(frame.CreateFrame(L"", {0, 0, 100, 100}));
    EXPECT_TRUE(frame.SetIcon(png));
    // Refused without a complaint of GdkPixbuf, which fails the test.
    const std::vector<unsigned char> text(4096, 'x');
    png.resize(png.size() / 2);
    EXPECT_FALSE(frame.SetIcon(png)) << "half a PNG";
    EXPECT_FALSE(frame.SetIcon(text)) << "no image";
    EXPECT_FALSE(frame.SetIcon({})) << "no bytes";
}

TEST(WindowInputTest, VirtualKeysOfGdkKeys)
{
    struct Case {
        unsigned keyval;
        unsigned expected;
    };
    // Letters map to their upper-case code whatever the keyval's case, keypad 5 to VK_NUMPAD0 + 5,
    // and an unmapped keyval to 0.
    const std::vector<Case> cases = {
        {0x061 /* a */, 'A'}, {0x05A /* Z */, 'Z'}, {0x030 /* 0 */, '0'}, {0xff09 /* Tab */, VK_TAB},
        {0xff1b /* Escape */, VK_ESCAPE}, {0xff51 /* Left */, VK_LEFT}, {0xff54 /* Down */, VK_DOWN},
        {0xff0d /* Return */, VK_RETURN}, {0xffbe /* F1 */, VK_F1}, {0xffff /* Delete */, VK_DELETE},
        {0xffb5 /* KP_5 */, VK_NUMPAD0 + 5}, {0x0e9 /* eacute */, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromKeyval(c.keyval), c.expected) << std::hex << c.keyval;
}

TEST(TopLevelTest, MaximiseFillsTheWorkAreaWithinTheLargestSizeAndRestoreBringsTheRectBack)
{
    // The left monitor's work area loses 40 at the bottom and the right one's loses 30 at the top;
    // together they span 3840 x 1080.
    SetHeadlessMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{1920, 0, 3840, 1080}, {1920, 30, 3840, 1080}}});
    EXPECT_EQ(VirtualScreenExtent(), (Point{3840, 1080}));
    MessageLog log;
    RecordingFrame frame("frame", log);
    frame.handler = [&](unsigned message, WPARAM, LPARAM lparam) -> std::optional<LRESULT> {
        if (message == WM_GETMINMAXINFO) {
            auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
            info->ptMinTrackSize = {722, 500};
            info->ptMaxTrackSize = {722, info->ptMaxSize.y + 2};
            return 0;
        }
        return std::nullopt;
    };
    const Rect normal{2500, 300, 3222, 800};
    ASSERT_TRUE(frame.CreateFrame(L"", normal));
    EXPECT_EQ(frame.MinTrackSize(), (Point{722, 500}));
    // 1052 is the proposed ptMaxSize.y plus 2, so that height was 1050, the right monitor's work
    // area 1080 - 30 high.
    EXPECT_EQ(frame.MaxTrackSize(), (Point{722, 1052}));
    EXPECT_EQ(frame.WorkArea(), (Rect{1920, 30, 3840, 1080}));

    log.clear();
    frame.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    EXPECT_TRUE(frame.IsZoomed());
    // The normal rect lies on the right monitor; maximising there gives width 722 from x = 1920
    // and the work area's full 1050 height.
    EXPECT_EQ(frame.GetWindowRect(), (Rect{1920, 30, 2642, 1080}));
    frame.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    EXPECT_TRUE(frame.IsIconic());
    // Restoring from minimised goes back to maximised; only a second restore brings the normal
    // rect back.
    frame.SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    EXPECT_TRUE(frame.IsZoomed());
    frame.SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    EXPECT_FALSE(frame.IsZoomed());
    EXPECT_EQ(frame.GetWindowRect(), normal);
    std::vector<WPARAM> kinds;
    for (const Received& r : log) {
        if (r.message == WM_SIZE)
            kinds.push_back(r.wparam);
    }
    EXPECT_EQ(kinds, (std::vector<WPARAM>{SIZE_MAXIMIZED, SIZE_MINIMIZED, SIZE_MAXIMIZED, SIZE_RESTORED}));

    // Closed while maximised, the window still tells its maximised place while it is destroyed.
    frame.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    Rect at_destruction;
    // The new handler drops the size limits, but the frame is already maximised, so the rect read
    // during destruction is the maximised one.
    frame.handler = [&](unsigned message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_DESTROY)
            at_destruction = frame.GetWindowRect();
        return std::nullopt;
    };
    frame.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_FALSE(frame.IsWindow());
    EXPECT_EQ(at_destruction, (Rect{1920, 30, 2642, 1080}));
    // Puts back one 1920 x 1080 monitor with a full work area, so later tests do not see this
    // layout.
    SetHeadlessMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}});
}

}  // namespace
