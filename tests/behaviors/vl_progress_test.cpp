// The waveform slider on a headless page: a 684-pixel element (669 usable pixels) at the view's
// top left, coded-colour pictures, scripted mouse input.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "behavior_page.h"

namespace {

using namespace behavior_test;
using html::mouse_event;

// The page's background and the waveform outline, as 0xRRGGBB.
constexpr unsigned white = 0xFFFFFF;
constexpr unsigned outline_colour = 0x4B4BC8;

// Times in milliseconds; with the full time 669000 a time of x * 1000 lies at position x.
struct times {
    // By default the marker is at 0, the full time is 669 s and the selection runs from position
    // 100 to 300.
    int current = 0, full = 669000, start = 100000, end = 300000;
};

// The slider sits at the top left, 120 pixels high, and holds the time popup. The 40-pixel div
// gives a strip below it where the pointer is off the slider.
std::string slider_page(const times& t, int width = 684)
{
    return "<style>body { margin: 0 } #slider0 { behavior: vl-progress; width: " + std::to_string(width) +
           "px; height: 120px }</style><body><widget id=slider0 current_time=" + std::to_string(t.current) +
           " full_time=" + std::to_string(t.full) + " start_time=" + std::to_string(t.start) +
           " end_time=" + std::to_string(t.end) + "><popup id=poptime>00:00</popup></widget>"
           "<div style='height: 40px'></div></body>";
}

// What the view hears: the reason and the slider's times at that moment.
struct heard {
    unsigned reason;
    int start, end, current;
    bool operator==(const heard&) const = default;
};

// Prints the reason in hex and the times in decimal, for failure messages.
std::ostream& operator<<(std::ostream& out, const heard& h)
{
    return out << std::hex << "{0x" << h.reason << std::dec << ' ' << h.start << ' ' << h.end << ' ' << h.current << '}';
}

class listener : public html::event_handler {
public:
    // Registered for behavior events. It records each edit_value_changed with the source's times
    // read at that moment, with -1 for a missing attribute, and returns false so the event is not
    // taken as handled.
    listener() : event_handler(html::handle_behavior_event) {}
    bool on_event(const html::element&, html::behavior_params& params) override
    {
        const auto read = [&](const char* name) { return std::stoi(params.source.attribute_or(name, L"-1")); };
        if (params.code == html::edit_value_changed)
            events.push_back({params.reason, read("start_time"), read("end_time"), read("current_time")});
        return false;
    }
    std::vector<heard> events;
};

struct slider : behavior_page {
    // The view is 16 pixels wider than the slider and 200 high. The listener becomes the window
    // handler before the first paint.
    explicit slider(const times& t = {}, std::map<std::string, std::string> resources = slider_pictures(), int width = 684)
        : behavior_page(slider_page(t, width), width + 16, 200, std::move(resources))
    {
        page.view.set_window_handler(heard_events);
        page.pixels();  // shown once, as a window shows it before the user can point at it
    }
    html::element element() { return by_id("slider0"); }
    void set_waveform(const std::vector<double>& numbers)
    {
        html::value::array items;
        for (double n : numbers)
            items.push_back(html::value::from_float(n));
        // The numbers go in as a single array value of floats, in pairs of upper and lower peak.
        element().set_value(html::value::from_array(std::move(items)));
    }
    std::shared_ptr<listener> heard_events = std::make_shared<listener>();
};

struct step {
    mouse_event type;
    int x, y;
};

TEST(Slider, DragsWriteTimesAndAnnounceThem)
{
    // Each case plays its steps on a fresh slider and expects exactly these announcements. Seek
    // presses at y 110 announce reason_position_changed. Handle and selection drags announce
    // reason_time_changed once per move and once on release, so a click without a move gives one.
    // The track starts 7 pixels in, so x 107 is position 100.
    constexpr unsigned changed = reason_time_changed, moved = reason_position_changed;
    const struct {
        const char* name;
        times initial;
        std::vector<step> steps;
        std::vector<heard> expected;
    } cases[] = {
        {"a press at the left end of the seek strip drops the marker at 0", {},
         {{mouse_event::down, 7, 110}, {mouse_event::up, 7, 110}}, {{moved, 100000, 300000, 0}}},
        {"position 100 of 669 over 669 s is 100.001 s", {},
         {{mouse_event::down, 107, 110}, {mouse_event::up, 107, 110}}, {{moved, 100000, 300000, 100001}}},
        {"a release far right gives the full time", {},
         {{mouse_event::down, 107, 110}, {mouse_event::move, 2000, 110}, {mouse_event::up, 2000, 110}},
         {{moved, 100000, 300000, 669000}}},
        {"a full time of 0 makes every written time 0", {0, 0, 0, 0},
         {{mouse_event::down, 10, 5}, {mouse_event::move, 300, 5}, {mouse_event::up, 300, 5}},
         {{changed, 0, 0, 0}, {changed, 0, 0, 0}}},
        {"a click on a handle without a move rewrites its time", {},
         {{mouse_event::down, 105, 5}, {mouse_event::up, 105, 5}}, {{changed, 100001, 300000, 0}}},
        {"the start handle stops one pixel before the end", {},
         {{mouse_event::down, 105, 5}, {mouse_event::move, 600, 5}, {mouse_event::up, 600, 5}},
         {{changed, 299001, 300000, 0}, {changed, 299001, 300000, 0}}},
        {"the end handle stops one pixel after the start", {},
         {{mouse_event::down, 305, 5}, {mouse_event::move, 0, 5}, {mouse_event::up, 0, 5}},
         {{changed, 100000, 101001, 0}, {changed, 100000, 101001, 0}}},
        {"a moved selection keeps its start's time and its length", {},
         {{mouse_event::down, 200, 50}, {mouse_event::move, 250, 50}, {mouse_event::up, 250, 50}},
         {{changed, 150001, 350001, 0}, {changed, 150001, 350001, 0}}},
        {"a selection moved against the right end ends at the full time", {},
         {{mouse_event::down, 200, 50}, {mouse_event::move, 5000, 50}, {mouse_event::up, 5000, 50}},
         {{changed, 469000, 669000, 0}, {changed, 469000, 669000, 0}}},
        {"the pointer outside every zone drags nothing", {},
         {{mouse_event::down, 650, 50}, {mouse_event::move, 100, 50}, {mouse_event::up, 100, 50}}, {}},
    };
    for (const auto& c : cases) {
        slider s(c.initial);
        for (const auto& st : c.steps)
            s.mouse(st.type, st.x, st.y);
        EXPECT_EQ(s.heard_events->events, c.expected) << c.name;
    }
}

TEST(Slider, DisabledSliderIgnoresInput)
{
    slider s;
    // The first argument adds states, so the slider becomes disabled. Neither a seek press nor a
    // handle drag may then change an attribute or announce.
    s.element().set_state(html::state_disabled, 0);
    s.mouse(mouse_event::down, 107, 110);
    s.mouse(mouse_event::up, 107, 110);
    s.mouse(mouse_event::down, 105, 5);
    s.mouse(mouse_event::move, 200, 5);
    s.mouse(mouse_event::up, 200, 5);
    EXPECT_TRUE(s.heard_events->events.empty());
    EXPECT_EQ(s.element().attribute("current_time"), L"0");
    EXPECT_EQ(s.element().attribute("start_time"), L"100000");
}

TEST(Slider, PopupShowsTheMarkersTimeBelowItWhileItIsDragged)
{
    slider s;
    const html::element popup = s.by_id("poptime");
    // A seek press at x 107 (position 100) shows the popup at once with 100001 ms as 00:01:40.001.
    // Its box starts at the position without the 7-pixel offset.
    s.mouse(mouse_event::down, 107, 110);
    ASSERT_TRUE(popup.is_popup_shown());
    EXPECT_EQ(popup.inner_text(), L"00:01:40.001");
    auto place = popup.location(html::box::border, html::relative_to::view);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->left, 100);
    EXPECT_EQ(place->top, 124);  // 4 pixels below the slider

    s.mouse(mouse_event::move, 207, 110);
    EXPECT_EQ(popup.inner_text(), L"00:03:20.001");
    place = popup.location(html::box::border, html::relative_to::view);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->left, 200);

    s.mouse(mouse_event::up, 207, 110);
    EXPECT_FALSE(popup.is_popup_shown());
}

TEST(Slider, RefreshReadsTheAttributesUnlessTheMarkerIsDragged)
{
    slider s;
    // Checks a column 7 pixels into the 15-column marker that starts at the position.
    const auto marker_at = [&](int x) { return picture(s.page).at(x + 7, 60) == marker_colour; };
    // While the marker is dragged, a refresh is handled but leaves the marker where the pointer
    // put it. The release then writes the dragged time over the attribute.
    s.mouse(mouse_event::down, 107, 110);
    s.element().set_attribute("current_time", L"400000");
    EXPECT_TRUE(s.element().send_event(html::edit_value_changed, reason_refresh));
    EXPECT_TRUE(marker_at(100));
    EXPECT_FALSE(marker_at(400));
    s.mouse(mouse_event::up, 107, 110);
    EXPECT_EQ(s.element().attribute("current_time"), L"100001");

    s.element().set_attribute("current_time", L"400000");
    EXPECT_TRUE(s.element().send_event(html::edit_value_changed, reason_refresh));
    EXPECT_TRUE(marker_at(400));
    EXPECT_FALSE(s.element().send_event(html::edit_value_changed, reason_time_changed)) << "other reasons go on";
}

// The seek strip shows a hand, either handle a resize cursor, the selection's middle a move
// cursor, and anything else the arrow. The cursor style attribute follows the view's cursor.
TEST(Slider, CursorFollowsTheZoneUnderThePointer)
{
    slider s;
    const struct {
        int x, y;
        const wchar_t* style;
        int kind;
    } cases[] = {
        {50, 110, L"pointer", html::cursor_hand},   {105, 5, L"w-resize", html::cursor_we_resize},
        {305, 5, L"w-resize", html::cursor_we_resize}, {200, 50, L"move", html::cursor_move},
        {650, 50, L"default", html::cursor_arrow},  {676, 110, L"default", html::cursor_arrow},
    };
    for (const auto& c : cases) {
        s.mouse(mouse_event::move, c.x, c.y, 0);
        EXPECT_EQ(s.page.view.cursor(), c.kind) << c.x << ',' << c.y;
        EXPECT_EQ(s.element().style_attribute("cursor"), c.style) << c.x << ',' << c.y;
    }
    s.mouse(mouse_event::move, 200, 50, 0);
    s.mouse(mouse_event::move, 200, 150, 0);  // on the strip below: the pointer left the slider
    // Leaving the slider resets its cursor style.
    EXPECT_EQ(s.element().style_attribute("cursor"), L"default");
}

// Each handle's picture is 15 columns. When they overlap, the span from start to end + 14 is split
// in half and the end takes the odd column. For 100..110 the span 100..124 has 25 columns, giving
// 12 to the start (100..111) and 13 to the end (112..124).
TEST(Slider, DrawsTheMarkerAndTheBarSplitAtSixteenColumns)
{
    // Pixels at y 5 (the handles' rows) along x, by selection.
    const struct {
        int start, end;
        std::vector<std::pair<int, unsigned>> probes;
    } cases[] = {
        {100, 300, {{99, white}, {100, start_colour}, {114, start_colour}, {115, body_colour}, {299, body_colour},
                    {300, end_colour}, {314, end_colour}, {315, white}}},
        {100, 116, {{114, start_colour}, {115, body_colour}, {116, end_colour}, {130, end_colour}, {131, white}}},
        {100, 115, {{114, start_colour}, {115, end_colour}, {129, end_colour}, {130, white}}},
        {100, 110, {{111, start_colour}, {112, end_colour}, {124, end_colour}, {125, white}}},
        {100, 100, {{106, start_colour}, {107, end_colour}, {114, end_colour}, {115, white}}},
        {300, 100, {{100, white}, {300, white}}},  // an end before the start draws no bar
    };
    for (const auto& c : cases) {
        slider s({400000, 669000, c.start * 1000, c.end * 1000});
        const picture shown(s.page);
        for (const auto& [x, colour] : c.probes)
            EXPECT_EQ(shown.at(x, 5), colour) << c.start << ".." << c.end << " at x " << x;
        // A current time of 400000 puts the 15-column marker at x 400 to 414, rows 12 to 118.
        EXPECT_EQ(shown.at(400, 12), marker_colour);
        EXPECT_EQ(shown.at(414, 118), marker_colour);
        EXPECT_NE(shown.at(415, 60), marker_colour);
        EXPECT_NE(shown.at(400, 11), marker_colour);
    }
}

TEST(Slider, ASelectionWiderThanTheTrackStaysOnIt)
{
    // The end at 1000000 lies past the full time. After a short drag, the start handle is still
    // drawn at the left edge and the end is written as the full time.
    slider s({0, 669000, 0, 1000000});
    s.mouse(mouse_event::down, 50, 50);
    s.mouse(mouse_event::move, 60, 50);
    s.mouse(mouse_event::up, 60, 50);
    EXPECT_EQ(picture(s.page).at(5, 5), start_colour);
    EXPECT_EQ(s.element().attribute("end_time"), L"669000");
}

TEST(Slider, DrawsTheWaveformOutlineFromThePairs)
{
    slider s({0, 669000, 700000, 700000});  // selection past the end: no bar over the waveform
    std::vector<double> pairs;
    for (int i = 0; i < 670; ++i) {
        pairs.push_back(0.5);
        pairs.push_back(-0.5);
    }
    s.set_waveform(pairs);
    const picture shown(s.page);
    // 0.5 lies at y 48 - 21.5 in the waveform picture, -0.5 at 48 + 21.5; it starts at (7, 12).
    EXPECT_EQ(shown.at(7 + 100, 12 + 26), outline_colour);
    EXPECT_EQ(shown.at(7 + 100, 12 + 69), outline_colour);
    EXPECT_EQ(shown.at(7 + 100, 12 + 20), white);
    EXPECT_EQ(shown.at(7 + 100, 12 + 75), white);
    // The inside between the peaks is filled. The check asks only that blue outweighs red.
    const unsigned inside = shown.at(7 + 100, 12 + 48);
    EXPECT_GT(inside & 0xFF, (inside >> 16) & 0xFF) << std::hex << inside << ": the fill is blue";
    // The 670 pairs cover x 7 to 676, so x 679 stays blank.
    EXPECT_EQ(shown.at(7 + 672, 12 + 48), white) << "right of the last pair";
}

TEST(Slider, WaveformValuesOfOddLengthTooManyPairsOrNoArray)
{
    // count pairs of 0.5 and -0.5, with the last replaced by last and -last. A drawn 1001st pair
    // of 1.0 would therefore change the picture.
    const auto pairs = [](int count, double last) {
        std::vector<double> numbers;
        for (int i = 0; i < count; ++i) {
            numbers.push_back(i + 1 == count ? last : 0.5);
            numbers.push_back(i + 1 == count ? -last : -0.5);
        }
        return numbers;
    };
    const auto shown_with = [](const std::vector<double>* numbers, const html::value* other) {
        // An 1100-pixel slider has room for more than 1000 pairs. The selection at 2000 s lies
        // past the end, so no bar covers the waveform.
        slider s({0, 669000, 2000000, 2000000}, slider_pictures(), 1100);
        if (numbers)
            s.set_waveform(*numbers);
        if (other)
            s.element().set_value(*other);
        return picture(s.page);
    };
    const picture blank = shown_with(nullptr, nullptr);
    const std::vector<double> thousand = pairs(1000, 0.5), thousand_and_one = pairs(1001, 1.0);
    std::vector<double> odd = pairs(3, 0.5), empty;
    const std::vector<double> three = odd;
    odd.push_back(1.0);
    const html::value text = html::value::from_string(L"0.5,-0.5");

    EXPECT_NE(shown_with(&thousand, nullptr), blank);
    EXPECT_EQ(shown_with(&thousand_and_one, nullptr), shown_with(&thousand, nullptr)) << "the first 1000 pairs";
    EXPECT_EQ(shown_with(&odd, nullptr), shown_with(&three, nullptr)) << "the last element is left out";
    EXPECT_EQ(shown_with(&empty, nullptr), blank);
    EXPECT_EQ(shown_with(&thousand, &text), blank) << "a value that is not an array clears the waveform";
}

TEST(Slider, MissingPicturesLeaveTheRestWorking)
{
    {
        // Only the marker's picture is given: no bar is drawn, but the handles' zones still react.
        slider s({400000, 669000, 100000, 300000}, slider_pictures(false, true));
        const picture shown(s.page);
        EXPECT_EQ(shown.at(400, 60), marker_colour);
        EXPECT_EQ(shown.at(100, 5), white) << "no bar";
        s.mouse(mouse_event::down, 105, 5);
        s.mouse(mouse_event::up, 105, 5);
        EXPECT_EQ(s.heard_events->events, (std::vector<heard>{{reason_time_changed, 100001, 300000, 400000}}))
            << "the handles work without their picture";
    }
    {
        // Only the bar's picture is given: the handles draw, the marker does not.
        slider s({400000, 669000, 100000, 300000}, slider_pictures(true, false));
        const picture shown(s.page);
        EXPECT_EQ(shown.at(100, 5), start_colour);
        EXPECT_EQ(shown.at(400, 60), white) << "no marker";
    }
}

}  // namespace
