// The page window on the headless backend: input delivered as the window system would reaches
// the page, the page is sized, painted, repainted and its posted events run.

#include "platform/html_window/page_window.h"

#include "base/text_convert.h"
#include "platform/ui/cursor.h"
#include "platform/ui/frame.h"
#include "platform/ui/input.h"
#include "platform/ui/virtual_keys.h"
#include "support/frameless_hits.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using html_window::PageWindow;

// The bar fills the top 30 pixels in red. The button, input and link stack below it, each 80×20.
// #wide spans the whole width, so the layout width can be read from it.
const char* const page_markup =
    "<body style='margin:0'>"
    "<div id=bar style='height:30px;background:#ff0000'></div>"
    "<button id=go style='display:block;width:80px;height:20px'>Go</button>"
    "<input type=decimal id=amount step=1 style='display:block;width:80px;height:20px'>"
    "<a id=link href='x' style='display:block;width:80px;height:20px'>link</a>"
    "<div id=wide style='width:100%;height:10px'></div>"
    "</body>";

// Lines of the events that reach the page's window level: behavior events as
// "<code> <id> <value>", mouse events no element took as "wheel <x> <y> <delta>".
class Recorder : public html::event_handler {
public:
    // Records the target's id, or "-" when it has none, and its value as text. Returning false
    // leaves the event unhandled, so the page's own handling goes on.
    bool on_event(const html::element&, html::behavior_params& params) override
    {
        lines.push_back(std::to_string(params.code) + ' ' + wide_to_narrow(params.target.attribute_or("id", L"-")) + ' ' +
                        wide_to_narrow(params.target.get_value().to_text()));
        return false;
    }
    // Only the non-sinking pass of a wheel event is recorded, so each wheel gives one line.
    bool on_mouse(const html::element&, html::mouse_params& params) override
    {
        if (params.type == html::mouse_event::wheel && !params.is_sinking)
            lines.push_back("wheel " + std::to_string(params.view_x) + ' ' + std::to_string(params.view_y) + ' ' +
                            std::to_string(params.wheel_delta));
        return false;
    }
    std::vector<std::string> lines;
};

class PageWindowTest : public ::testing::Test {
protected:
    // The handler is set before loading so that events from the start reach the recorder. The
    // frame rectangle runs from 100,100 to 400,300, which gives a 300×200 page, as
    // PageIsLaidOutAtTheWindowSize checks. Focus is set last so that keys reach the page.
    void SetUp() override
    {
        view.page().set_window_handler(recorder);
        ASSERT_TRUE(view.page().load(page_markup));
        ASSERT_TRUE(frame.CreateFrame(L"", {100, 100, 400, 300}));
        ASSERT_TRUE(view.CreateChild(frame));
        view.SetFocus();
    }
    void TearDown() override
    {
        // The window is destroyed only when it still exists.
        if (frame.IsWindow())
            frame.DestroyWindow();
    }

    ui::Point centre_of(const char* id)
    {
        // Takes the border box in view coordinates; an element with no box gives {-1,-1}.
        const auto box = view.page().root().select_first(std::string("#") + id).location(html::box::border, html::relative_to::view);
        return box ? ui::Point{box->left + box->width / 2, box->top + box->height / 2} : ui::Point{-1, -1};
    }
    void click(ui::Point at)
    {
        // The move comes first so the pointer is over the element before the press. Each click's
        // timestamp is 1000 higher than the previous one.
        ui::DeliverMouseMove(view, at, 0);
        ui::DeliverMouseDown(view, ui::MouseButton::left, at, ui::MK_LBUTTON, ++time_ms * 1000);
        ui::DeliverMouseUp(view, ui::MouseButton::left, at, 0);
    }
    // A key as GTK reports it: the virtual key, and the text it types, if any.
    void press(unsigned key, char32_t text = 0) { ui::DeliverKey(view, key, text, true); }
    // A release types no text.
    void release(unsigned key) { ui::DeliverKey(view, key, 0, false); }
    std::string focused_id() { return wide_to_narrow(view.page().focus().attribute_or("id", L"-")); }

    // Held in a shared_ptr because set_window_handler takes one.
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    ui::Frame frame;
    PageWindow view;
    std::uint32_t time_ms = 0;
};

// One click gives two behavior events, in this order, both from the button.
TEST_F(PageWindowTest, ClickOnAButtonRaisesItsClick)
{
    click(centre_of("go"));
    EXPECT_EQ(recorder->lines, (std::vector<std::string>{"1 go Go", "0 go Go"}));
}

// The click focuses the input. The digits produce no events of their own, and Return yields one
// event that carries the value 42.
TEST_F(PageWindowTest, TypedCharactersReachADecimalInput)
{
    click(centre_of("amount"));
    ASSERT_EQ(focused_id(), "amount");
    press('4', U'4');
    press('2', U'2');
    press(ui::VK_RETURN, U'\r');
    EXPECT_EQ(recorder->lines, (std::vector<std::string>{"4 amount 42"}));
}

// While Shift is held, Tab goes from amount back to go. Once Shift is released, Tab goes forward
// again. If the focus leaves while Shift is down, the held Shift is forgotten, so the next Tab
// goes forward from amount to link.
TEST_F(PageWindowTest, ShiftTabMovesTheFocusBackUntilShiftIsReleasedOrTheFocusGoes)
{
    click(centre_of("amount"));
    press(ui::VK_SHIFT);
    press(ui::VK_TAB);
    release(ui::VK_TAB);
    EXPECT_EQ(focused_id(), "go") << "Shift+Tab";
    release(ui::VK_SHIFT);
    press(ui::VK_TAB);
    EXPECT_EQ(focused_id(), "amount") << "Tab after Shift was released";
    press(ui::VK_SHIFT);
    ui::DeliverFocus(view, false);
    press(ui::VK_TAB);
    EXPECT_EQ(focused_id(), "link") << "Tab after the focus went while Shift was held";
}

// Deltas come in steps of 120 per notch: -240 becomes -2 and 120 becomes 1. The client point is
// passed through unchanged.
TEST_F(PageWindowTest, WheelReachesThePageInNotchesAtItsClientPoint)
{
    ui::DeliverWheel(view, {30, 40}, -240, 0);
    ui::DeliverWheel(view, {5, 6}, 120, 0);
    EXPECT_EQ(recorder->lines, (std::vector<std::string>{"wheel 30 40 -2", "wheel 5 6 1"}));
}

TEST_F(PageWindowTest, PageIsLaidOutAtTheWindowSize)
{
    // The border width of #wide, which follows the page width.
    const auto width = [&] {
        return view.page().root().select_first("#wide").location(html::box::border, html::relative_to::view)->width;
    };
    EXPECT_EQ(view.page().width(), 300);
    EXPECT_EQ(view.page().height(), 200);
    EXPECT_EQ(width(), 300);
    // Moving the right edge to 620 makes the client 520 wide, and both the page and #wide follow.
    frame.SetWindowPos({100, 100, 620, 400});
    EXPECT_EQ(view.page().width(), 520);
    EXPECT_EQ(width(), 520);
}

// The surface is filled with blue before each paint. White at 250,150 therefore proves that the
// view paints its own white ground. The paint clears NeedsPaint, and a style change sets it again.
TEST_F(PageWindowTest, PaintsThePageOnWhiteAndRepaintsWhenThePageChanges)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 300, 200);
    const auto pixel = [&](int x, int y) {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0, 0, 1);  // whatever was there before
        cairo_paint(cr);
        view.Paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(10, 10), 0xFF0000u) << "the bar";
    EXPECT_EQ(pixel(250, 150), 0xFFFFFFu) << "where the page paints nothing";
    EXPECT_FALSE(view.NeedsPaint());
    view.page().root().select_first("#bar").set_style_attribute("background-color", L"#00ff00");
    EXPECT_TRUE(view.NeedsPaint());
    EXPECT_EQ(pixel(10, 10), 0x00FF00u);
    cairo_surface_destroy(surface);
}

// post_event only queues the event; it runs on the next PumpMessages.
TEST_F(PageWindowTest, EventsPostedOutsideInputRunFromTheMainLoop)
{
    view.page().root().select_first("#go").post_event(html::button_click);
    EXPECT_TRUE(recorder->lines.empty()) << "not before the main loop runs";
    ui::PumpMessages();
    EXPECT_EQ(recorder->lines, (std::vector<std::string>{"0 go Go"}));
}

// A page window that loads its page while its window is created, as the program's views do,
// and notes the width its behavior sees when it attaches.
class LoadingPageWindow : public PageWindow {
public:
    // Stores the content width in view coordinates when attached. It stays -1 until then, and it
    // is 0 when the element has no location.
    struct measuring : html::event_handler {
        void attached(const html::element& self) override
        {
            width = self.location(html::box::content, html::relative_to::view).value_or(html::rect{}).width;
        }
        int width = -1;
    };
    std::shared_ptr<measuring> behavior = std::make_shared<measuring>();

protected:
    // PageProc answers first. On WM_CREATE, the behavior handler is set and the page is loaded
    // only after PageProc has seen the message. The test expects the page to be laid out at 300
    // wide already when the behavior attaches.
    ui::LRESULT WindowProc(unsigned message, ui::WPARAM wparam, ui::LPARAM lparam) override
    {
        if (const auto answer = PageProc(message, wparam, lparam))
            return *answer;
        if (message == ui::WM_CREATE) {
            page().set_behavior_handler([this](const html::element&, const std::string&) { return behavior; });
            page().load("<body style='margin:0'><div style='behavior:x'></div></body>");
        }
        return DefWindowProc(message, wparam, lparam);
    }
};

// With the frame at 100,100 to 400,300, the behavior must see a content width of 300 when it
// attaches.
TEST(PageWindowCreation, APageLoadedWhileTheWindowIsCreatedIsLaidOutAtItsSize)
{
    ui::Frame frame;
    LoadingPageWindow view;
    ASSERT_TRUE(frame.CreateFrame(L"", {100, 100, 400, 300}));
    ASSERT_TRUE(view.CreateChild(frame));
    EXPECT_EQ(view.behavior->width, 300);
    frame.DestroyWindow();
}

// The link gives a hand and the bar an arrow. Returning to the link proves that the shape changes
// back.
TEST_F(PageWindowTest, PointerTakesTheShapeThePageAsksFor)
{
    const struct {
        const char* id;
        ui::Cursor cursor;
    } cases[] = {{"link", ui::Cursor::hand}, {"bar", ui::Cursor::arrow}, {"link", ui::Cursor::hand}};
    for (const auto& c : cases) {
        ui::DeliverMouseMove(view, centre_of(c.id), 0);
        EXPECT_EQ(ui::CurrentCursor(), c.cursor) << c.id;
    }
}

}  // namespace

// A page under a caption strip that its frame handles, as the main window's page is.
class CaptionedPageWindow : public PageWindow {
protected:
    // Hit tests go to view_hit instead of the page window's own handling. The test below shows a
    // point at y 10 counting as caption and one at y 50 counting as page.
    ui::LRESULT WindowProc(unsigned message, ui::WPARAM wparam, ui::LPARAM lparam) override
    {
        if (message == ui::WM_NCHITTEST)
            return view_hit(*this, lparam, 1, 30);
        return PageWindow::WindowProc(message, wparam, lparam);
    }
};

// The button covers y 40 to 60. Moving to y 10 onto the caption must clear its hover, and moving
// back to y 50 must restore it.
TEST(CaptionedPageWindowTest, APointerThatMovesOntoTheCaptionTakesTheHoverAway)
{
    ui::Frame frame;
    CaptionedPageWindow view;
    ASSERT_TRUE(view.page().load("<body style='margin:0'><div id=b style='margin-top:40px;height:20px;behavior:button'>"
                                 "b</div></body>"));
    ASSERT_TRUE(frame.CreateFrame(L"", {100, 100, 400, 300}));
    ASSERT_TRUE(view.CreateChild(frame));
    const html::element button = view.page().root().select_first("#b");
    ui::DeliverMouseMove(view, {50, 50}, 0);
    EXPECT_TRUE(button.has_state(html::state_hover));
    ui::DeliverMouseMove(view, {50, 10}, 0);
    EXPECT_FALSE(button.has_state(html::state_hover));
    ui::DeliverMouseMove(view, {50, 50}, 0);
    EXPECT_TRUE(button.has_state(html::state_hover));
    frame.DestroyWindow();
}
