// The view template on the headless backend: a test view over pages served in place of the
// program's resources, inside a frame at (100, 100).

#include "app/page_view/layout_view.h"

#include "base/log.h"
#include "base/text_convert.h"
#include "platform/ui/frame.h"
#include "support/log_entries.h"
#include "support/served_resources.h"
#include "support/temp_folder.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <climits>

namespace {

// Drives layout_view through TestView, a subclass that records the events, messages and
// preparation calls it sees, while ServedResources answers page lookups from in-memory text and
// keeps each requested id in lookups. Each fixture test logs to a file in its own temporary folder
// and creates a parent frame at (100, 100). A view becomes a window only through CreateChild,
// which loads the page, calls PreparePage and reads the page metrics. Hit tests add the frame's
// origin to page coordinates before sending WM_NCHITTEST, and the log is read back to see which
// misses were reported.
class TestView : public layout_view {
public:
    // The second argument is the text the view logs when its page cannot be loaded; with the
    // default page it is "TestView::OnCreate - page", as the failure test expects.
    explicit TestView(const std::wstring& page = L"page") : layout_view(page, L"TestView::OnCreate - " + page) {}

    // Records each page event's code and returns false, so PageEventsAndBehaviorsReachTheView can
    // compare the codes delivered.
    bool on_event(const html::element&, html::behavior_params& params) override
    {
        events.push_back(params.code);
        return false;
    }

    std::vector<unsigned> own_messages;
    std::vector<unsigned> events;
    // Counts PreparePage calls; a creation is expected to make exactly one.
    int prepared = 0;
    // What PreparePage returns; the failure test sets -1 and expects creation to fail without a
    // log line.
    int prepare_answer = 0;

protected:
    int PreparePage() override
    {
        ++prepared;
        return prepare_answer;
    }
    // Records every message the view's own handler receives and gives no result; the
    // reserved-message test uses this list to see which messages got through.
    std::optional<ui::LRESULT> OnMessage(unsigned message, ui::WPARAM, ui::LPARAM) override
    {
        own_messages.push_back(message);
        return std::nullopt;
    }
};

// A page like the main page: a caption strip of 54 pixels above the body's content box, a
// one-pixel frame line, the window buttons and the browse button in the strip.
const char* const caption_page =
    "<html><head><style>"
    "html { -client_min_width: 720px; -client_max_width: 1000px; -client_min_height: none;"
    "       -xp_frame_delta: 7; -xp_caption_height: 54px }"
    "body { margin: 0; padding: 54px 1px 1px 1px; height: 200px }"
    "#sys_boxes { position: absolute; left: 600px; top: 0; width: 90px; height: 20px }"
    "#browse-button { position: absolute; left: 300px; top: 10px; width: 30px; height: 30px }"
    "</style></head>"
    "<body><div id=sys_boxes></div><div id=browse-button></div>"
    "<button id=go>Go</button></body></html>";

class LayoutViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Logging goes to log.txt in this test's own folder, so log() reads only this test's
        // entries.
        configure_logging(m_log.wstring());
        // The frame's origin (100, 100) is what hit() adds to page coordinates.
        ASSERT_TRUE(frame.CreateFrame(L"", {100, 100, 822, 600}));
    }
    void TearDown() override { frame.DestroyWindow(); }

    std::vector<std::string> log() { return read_log_entries(m_log); }
    ui::LRESULT hit(TestView& view, int x, int y)
    {
        // Page point (x, y) is sent as screen point (100 + x, 100 + y); for example (360, 150)
        // becomes (460, 250).
        return view.SendMessage(ui::WM_NCHITTEST, 0, ui::MakePointParam({100 + x, 100 + y}));
    }

    TempFolder m_folder;
    // Declared after m_folder, which must be initialised first because this path is built from it.
    std::filesystem::path m_log = m_folder / "log.txt";
    ui::Frame frame;
};

TEST(PageMetric, ReadsADecimalNumberAsTheProgramWritesIt)
{
    // Leading blanks and a sign are read, digits stop at the first non-digit ("12.5" gives 12,
    // "0x10" gives 0), text with no leading digit gives -1, and values beyond int clamp to INT_MAX
    // or INT_MIN.
    const std::vector<std::pair<std::wstring, int>> cases = {
        {L"800", 800},     {L"54px", 54},   {L"none", -1},      {L"", -1},          {L"  +7", 7},
        {L"-12", -12},     {L"12.5", 12},   {L"0x10", 0},       {L"px54", -1},      {L"2147483647", INT_MAX},
        {L"2147483648", INT_MAX},           {L"-99999999999999999999", INT_MIN},    {L"99999999999999999999", INT_MAX},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(read_page_metric(text), expected) << wide_to_narrow(text);
}

TEST_F(LayoutViewTest, LoadsItsPageAtCreationAndReadsTheSixMetrics)
{
    // The page is served as "PAGE" with a UTF-8 byte-order mark in front, yet the single lookup
    // below is recorded as "page" and the load is expected to succeed.
    ServedResources pages(ServedResources::Files{{{L"PAGE", L"HTML"}, std::string("\xEF\xBB\xBF") + caption_page}});
    TestView view;
    ASSERT_TRUE(view.CreateChild(frame));
    EXPECT_EQ(view.prepared, 1);
    // The page name gains ".htm"; that name prefixes the view's log lines, as the lookup test
    // shows.
    EXPECT_EQ(view.PageName(), L"page.htm");
    ASSERT_EQ(pages.lookups.size(), 1u);
    EXPECT_EQ(pages.lookups[0], (resource_id{L"page", L"HTML"}));
    // The root's attribute wins over its dashed style property; "none" and absent give -1.
    page_metrics expected;
    expected.client_min_width = 720;
    expected.client_max_width = 1000;
    expected.xp_frame_delta = 7;
    expected.xp_caption_height = 54;
    EXPECT_EQ(view.PageMetrics(), expected);
    // Nothing was missed while loading and reading the metrics, so no line was logged.
    EXPECT_TRUE(log().empty());
}

TEST_F(LayoutViewTest, TheRootsAttributeWinsOverItsStyleProperty)
{
    // Both forms name client_min_width; the attribute's 800 must beat the style's 720, and
    // xp_round_corner shows that an attribute alone also counts.
    ServedResources pages({{{L"PAGE", L"HTML"},
                            "<html client_min_width='800' xp_round_corner='9' style='-client_min_width: 720px'>"
                            "<body></body></html>"}});
    TestView view;
    ASSERT_TRUE(view.CreateChild(frame));
    EXPECT_EQ(view.PageMetrics().client_min_width, 800);
    EXPECT_EQ(view.PageMetrics().xp_round_corner, 9);
}

TEST_F(LayoutViewTest, APageThatCannotBeLoadedFailsTheCreationWithTheViewsLogText)
{
    struct Case {
        const char* name;
        ServedResources::Files files;
        int prepare_answer;
        std::vector<std::string> log;
    };
    // Only the load failures log the view's text; a failing PreparePage fails creation without a
    // log line.
    const std::vector<Case> cases = {
        {"missing", {}, 0, {"TestView::OnCreate - page"}},
        {"empty", {{{L"page", L"HTML"}, ""}}, 0, {"TestView::OnCreate - page"}},
        {"preparation fails", {{{L"page", L"HTML"}, "<body></body>"}}, -1, {}},
    };
    for (const Case& c : cases) {
        // Logging is set up again for each case, since each case expects a log holding only its
        // own lines.
        configure_logging(m_log.wstring());
        ServedResources pages(c.files);
        TestView view;
        view.prepare_answer = c.prepare_answer;
        EXPECT_FALSE(view.CreateChild(frame)) << c.name;
        // A failed creation leaves no window behind.
        EXPECT_FALSE(view.IsWindow()) << c.name;
        EXPECT_EQ(log(), c.log) << c.name;
    }
}

TEST_F(LayoutViewTest, PageUrlsAreAnsweredFromTheProgramsResourcesOnly)
{
    // The page reaches a second resource through res-vl:, a theme picture, and a picture named by
    // a file path; only res-vl: URLs are expected to cause lookups.
    ServedResources pages({{{L"PAGE", L"HTML"},
                            "<style>@import url(res-vl:COMMON-STYLES.HTML);</style>"
                            "<body><div id=a></div><div id=b style='background-image:url(theme:v-spin-plus-normal)'></div>"
                            "<div id=c style='background-image:url(/etc/passwd)'></div></body>"},
                           {{L"COMMON-STYLES", L"HTML"},
                            "body { margin: 0 } #a { width: 40px; height: 10px; background-image: url(res-vl:xpframe.png) }"}});
    TestView view;
    ASSERT_TRUE(view.CreateChild(frame));
    // Layout is forced so the imported styles apply; div a's 40 by 10 box at the origin shows
    // COMMON-STYLES was loaded and its margin rule applied.
    view.page().update_layout();
    EXPECT_EQ(view.page().root().find_first("id", L"a").location(html::box::border, html::relative_to::view),
              (html::rect{0, 0, 40, 10}));
    // Pictures are fetched when first drawn.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 50, 50);
    cairo_t* cr = cairo_create(surface);
    view.page().paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // The theme picture and the file-path picture add no lookups; the res-vl: picture keeps its
    // extension as written, png.
    EXPECT_EQ(pages.lookups, (std::vector<resource_id>{{L"page", L"HTML"}, {L"COMMON-STYLES", L"HTML"}, {L"xpframe", L"png"}}));
}

TEST_F(LayoutViewTest, LookupsLogOneLineForEachElementTheyMiss)
{
    ServedResources pages({{{L"page", L"HTML"}, caption_page}});
    TestView view;
    ASSERT_TRUE(view.CreateChild(frame));
    // ok starts true, stays true while every lookup finds its element, and turns false on the
    // first miss.
    bool ok = true;
    const html::element root = view.GetRootElement(ok);
    EXPECT_TRUE(view.GetElementById(L"go", ok, root));
    EXPECT_TRUE(view.GetBodyElement(ok, root));
    EXPECT_TRUE(ok);
    EXPECT_FALSE(view.GetElementById(L"gone", ok, root));
    EXPECT_FALSE(ok);
    // Ids compare with case, so "Go" misses the button whose id is "go".
    EXPECT_FALSE(view.GetElementById(L"Go", ok, root)) << "ids compare with case";
    // Each miss logs one line naming the page and the id; found elements log nothing.
    EXPECT_EQ(log(), (std::vector<std::string>{"page.htm :: dom ( id:gone ) = nullptr", "page.htm :: dom ( id:Go ) = nullptr"}));
}

TEST_F(LayoutViewTest, HitZonesKeepTheMouseOnTheBodyAndTheButtonsAndLetTheCaptionThrough)
{
    ServedResources pages({{{L"page", L"HTML"}, caption_page}, {{L"box", L"HTML"}, "<body><div id=x></div></body>"}});
    TestView view;
    ASSERT_TRUE(view.CreateChild(frame));
    // The body's content box starts at (1, 54) and ends at y = 254, so (1, 54) is its first pixel
    // while (0, 150) and (360, 254) fall on the one-pixel frame line; (650, 10) lies in sys_boxes
    // (x 600 to 690), (310, 30) in the browse button (300 to 330, 10 to 40), and (100, 20) in the
    // caption strip outside both.
    const struct {
        const char* where;
        int x, y;
        ui::LRESULT expected;
    } cases[] = {
        {"body", 360, 150, ui::HTCLIENT},
        {"body's top left", 1, 54, ui::HTCLIENT},
        {"caption strip", 100, 20, ui::HTTRANSPARENT},
        {"window buttons", 650, 10, ui::HTCLIENT},
        {"browse button", 310, 30, ui::HTCLIENT},
        {"frame line left", 0, 150, ui::HTTRANSPARENT},
        {"frame line bottom", 360, 54 + 200, ui::HTTRANSPARENT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hit(view, c.x, c.y), c.expected) << c.where;
    EXPECT_TRUE(log().empty());

    // A box page sets no caption: the default answer everywhere, without lookups.
    frame.DestroyWindow();
    // A new frame at the same place keeps the (100, 100) offset that hit() assumes.
    ASSERT_TRUE(frame.CreateFrame(L"", {100, 100, 822, 600}));
    TestView box(L"box");
    ASSERT_TRUE(box.CreateChild(frame));
    // Without a caption height every point is client area and no element is looked up, so nothing
    // is logged.
    for (const auto& c : cases)
        EXPECT_EQ(hit(box, c.x, c.y), ui::HTCLIENT) << c.where;
    EXPECT_TRUE(log().empty());
}

TEST_F(LayoutViewTest, ACaptionPageWithoutWindowButtonsAnswersTheDefaultAndLogsTheMiss)
{
    // The caption height is given without units, and the page has no sys_boxes element.
    ServedResources pages({{{L"page", L"HTML"}, "<html style='-xp_caption_height: 54'><body><div id=browse-button></div></body></html>"}});
    TestView view;
    ASSERT_TRUE(view.CreateChild(frame));
    // A caption-strip point that would let the mouse through on a full caption page gets HTCLIENT
    // when sys_boxes cannot be found.
    EXPECT_EQ(hit(view, 100, 20), ui::HTCLIENT);
    EXPECT_EQ(log(), std::vector<std::string>{"page.htm :: dom ( id:sys_boxes ) = nullptr"});
}

TEST_F(LayoutViewTest, TheZoomNoticeMovesTheWindowButtonsByTheFrameDelta)
{
    // Builds a view whose sys_boxes sits at top 5, sends the zoom notice with maximised as its
    // WPARAM, and returns the box's top afterwards, or -100 when it has no box; each call creates
    // and destroys its own view.
    const auto top_after = [&](const std::string& delta, ui::WPARAM maximised) {
        ServedResources pages(ServedResources::Files{{{L"page", L"HTML"},
                                "<html style='-xp_frame_delta: " + delta + "'><body style='margin:0'>"
                                "<div id=sys_boxes style='position:absolute; left:0; top:5px; width:10px; height:10px'></div>"
                                "</body></html>"}});
        TestView view;
        EXPECT_TRUE(view.CreateChild(frame));
        EXPECT_EQ(view.SendMessage(WM_ZOOM_CHANGED, maximised), 0);
        const auto box = view.page().root().find_first("id", L"sys_boxes").location(html::box::border, html::relative_to::root);
        view.DestroyWindow();
        return box ? box->top : -100;
    };
    // The cases fit a top of delta - 1 when maximised and 0 when not: delta 4 gives 3 or 0, delta
    // 1 gives 0.
    EXPECT_EQ(top_after("4", 1), 3);
    EXPECT_EQ(top_after("4", 0), 0);
    EXPECT_EQ(top_after("1", 1), 0);
    EXPECT_EQ(top_after("0", 1), 5) << "no delta: no change";
    // "none" reads as -1 and, like 0, leaves the box where it was.
    EXPECT_EQ(top_after("none", 0), 5);
}

TEST_F(LayoutViewTest, TheReservedMessageIsAnsweredZeroAndNeverReachesTheViewsHandlers)
{
    ServedResources pages({{{L"page", L"HTML"}, caption_page}});
    TestView view;
    ASSERT_TRUE(view.CreateChild(frame));
    // Creation already sent the view messages of its own; clearing leaves only what this test
    // sends.
    view.own_messages.clear();
    EXPECT_EQ(view.SendMessage(0x0464, 7, 9), 0);
    EXPECT_TRUE(view.own_messages.empty());
    // The next message number does reach OnMessage, so only 0x0464 is kept from the view's
    // handlers.
    view.SendMessage(0x0465);
    EXPECT_EQ(view.own_messages, std::vector<unsigned>{0x0465});
}

TEST_F(LayoutViewTest, PageEventsAndBehaviorsReachTheView)
{
    int attached = 0;
    // behaviors() holds factories by name; this one counts its calls and returns an empty handler.
    layout_view::behaviors().add("layout-view-test", [&](const html::element&) {
        ++attached;
        return std::make_shared<html::event_handler>();
    });
    ServedResources pages({{{L"page", L"HTML"},
                            "<body><div style='behavior: layout-view-test'></div><button id=go>Go</button>"
                            "<div id=time style='behavior: time_selector'></div></body>"}});
    TestView view;
    ASSERT_TRUE(view.CreateChild(frame));
    // Exactly one element names the test behavior, so the factory runs once.
    EXPECT_EQ(attached, 1);
    EXPECT_TRUE(view.page().root().find_first("id", L"time").handler()) << "the program's behaviors are there";
    // A click sent from the button is expected to arrive in TestView::on_event with its code.
    view.page().root().find_first("id", L"go").send_event(html::button_click);
    EXPECT_EQ(view.events, std::vector<unsigned>{html::button_click});
}

}  // namespace
