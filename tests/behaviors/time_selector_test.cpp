// The time field on a headless page: keys, wheel and spin buttons against its limits, the
// focus rules, and the digit highlight that drawing and clicking agree on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "behavior_page.h"

namespace {

using behavior_test::behavior_page;
using behavior_test::picture;

// highlight_of finds the digit highlight by this exact colour.
constexpr unsigned highlight_colour = 0xB7DD7B;

// The field is 220 by 26 with a 10-pixel margin and a border. Its plus and minus buttons sit
// inside it with tabindex -1. The focusable div after it receives the focus on Tab and when the
// tests move the focus away.
const char* const field_page =
    "<style>body { margin: 0; font: 12px sans-serif }"
    ".time_selector { behavior: time_selector; width: 220px; height: 26px; margin: 10px; background: white;"
    " border: 1px solid #d09f66 }"
    ".time_selector_plus, .time_selector_minus { behavior: button; width: 15px; height: 12px; margin-left: 204px }"
    "</style><body><widget id=field class=time_selector time=0 time_min=0 time_max=0 focus=0>"
    "<widget id=plus class=time_selector_plus tabindex=-1></widget>"
    "<widget id=minus class=time_selector_minus tabindex=-1></widget></widget>"
    "<div id=other tabindex=0>other</div></body>";

// attribute reads an attribute as a number, giving -99 when it is missing. announced counts only
// the field's edit_value_changed events that carry reason_time_changed.
struct time_field : behavior_page {
    time_field() : behavior_page(field_page, 300, 100) {}

    html::element field() { return by_id("field"); }
    html::rect content() { return field().location(html::box::content, html::relative_to::view).value_or(html::rect{}); }
    int attribute(const char* name) { return std::stoi(field().attribute_or(name, L"-99")); }
    void set(const char* name, int number) { field().set_attribute(name, std::to_wstring(number)); }
    size_t announced()
    {
        size_t count = 0;
        for (const auto& e : page.events->events)
            count += e.code == html::edit_value_changed && e.reason == reason_time_changed && e.source_id == L"field";
        return count;
    }
    // The point is relative to the field's content box.
    void click_at(int x, int y) { page.click(content().left + x, content().top + y); }
};

// One input: a key with its modifiers, wheel notches held in code, or a click on the plus or minus
// button.
struct input {
    enum kind { key, wheel, plus, minus } what;
    int code = 0;  // the key, or the wheel's notches
    unsigned modifiers = 0;
};

input key(int code, unsigned modifiers = 0)
{
    return {input::key, code, modifiers};
}

TEST(TimeField, KeysWheelAndButtonsChangeTheTimeWithinItsLimits)
{
    namespace vk = html::vk;
    // 400000000 ms is about 111 hours, so cases with this maximum never reach it.
    constexpr int large = 400000000;
    // Times are in milliseconds. Focus 1 to 9 names the digits of HH:MM:SS.mmm from the tens of
    // hours to the milliseconds, and 0 means no digit. For example, '9' at focus 3 (tens of
    // minutes) gives 90 minutes, 5400000, and Up at focus 1 adds ten hours, 36000000.
    const struct {
        const char* name;
        int time, low, high, focus;
        input in;
        int new_time, new_focus;
        size_t events;
        bool handled = true;
    } cases[] = {
        {"a digit without a focused digit keeps the time and focuses digit 1", 1234, 0, large, 0, key('5'), 1234, 1, 1},
        {"Backspace without a focused digit gives focus -1", 1234, 0, large, 0, key(vk::back), 1234, -1, 1},
        {"Left without a focused digit gives focus -1 silently", 1234, 0, large, 0, key(vk::left), 1234, -1, 0},
        {"9 at the tens of minutes gives 90 minutes", 0, 0, large, 3, key('9'), 5400000, 4, 1},
        {"9 at the tens of minutes stops at the maximum", 0, 0, 3600000, 3, key('9'), 3600000, 4, 1},
        {"Up at the tens of hours goes past 99 hours", 342000000, 0, large, 1, key(vk::up), 378000000, 1, 1},
        {"the minimum wins over a smaller maximum", 0, 1000, 500, 7, key(vk::up), 1000, 7, 1},
        {"Down at the seconds", 5000, 0, large, 6, key(vk::down), 4000, 6, 1},
        {"a digit at the last place wraps the focus to the first", 0, 0, large, 9, key('7'), 7, 1, 1},
        {"a keypad digit types like the main row", 0, 0, large, 8, key(vk::numpad0 + 4), 40, 9, 1},
        {"Backspace zeroes the digit and moves back", 1234, 0, large, 8, key(vk::back), 1204, 7, 1},
        {"Backspace at the first digit moves to the last", 3600000, 0, large, 1, key(vk::back), 3600000, 9, 1},
        {"Right at the last digit wraps to the first", 0, 0, 0, 9, key(vk::right), 0, 1, 0},
        {"Left at the first digit wraps to the last", 0, 0, 0, 1, key(vk::left), 0, 9, 0},
        {"Home", 0, 0, 0, 5, key(vk::home), 0, 1, 0},
        {"End", 0, 0, 0, 5, key(vk::end), 0, 9, 0},
        {"other keys are swallowed", 1234, 0, large, 7, key('A'), 1234, 7, 0},
        {"Ctrl with a digit passes through", 1234, 0, large, 7, key('5', html::control_key), 1234, 7, 0, false},
        {"Alt with Up passes through", 1234, 0, large, 7, key(vk::up, html::alt_key), 1234, 7, 0, false},
        {"the wheel away from the user adds a step", 5000, 0, large, 6, {input::wheel, 1}, 6000, 6, 1},
        {"the wheel towards the user takes a step", 5000, 0, large, 6, {input::wheel, -1}, 4000, 6, 1},
        {"plus at the hundreds of milliseconds adds 100 ms and keeps the focus", 1234, 0, large, 7, {input::plus},
         1334, 7, 1},
        {"plus without a focused digit writes the clamped time", 1234, 0, 1000, 0, {input::plus}, 1000, 0, 1},
        {"minus stops at the minimum", 50, 0, large, 7, {input::minus}, 0, 7, 1},
    };
    // The focus is given before the attributes are set, so the case's digit replaces the one the
    // field picks on its first focus. Events from the setup are cleared before the input.
    for (const auto& c : cases) {
        time_field t;
        t.page.view.set_focus(t.field());
        t.set("time", c.time);
        t.set("time_min", c.low);
        t.set("time_max", c.high);
        t.set("focus", c.focus);
        t.page.events->events.clear();
        bool handled = true;
        switch (c.in.what) {
        case input::key:
            // Only the result of key-down counts as handled. The key-up completes the press.
            handled = t.page.view.key(html::key_event::down, c.in.code, c.in.modifiers);
            t.page.view.key(html::key_event::up, c.in.code, c.in.modifiers);
            break;
        case input::wheel:
            // The wheel turns over the field's content at (50, 13), with the notches as the last
            // argument.
            t.page.view.mouse(html::mouse_event::wheel, t.content().left + 50, t.content().top + 13, 0, c.in.code);
            break;
        case input::plus:
        case input::minus:
            t.page.click(c.in.what == input::plus ? "plus" : "minus");
            break;
        }
        EXPECT_EQ(t.attribute("time"), c.new_time) << c.name;
        EXPECT_EQ(t.attribute("focus"), c.new_focus) << c.name;
        EXPECT_EQ(t.announced(), c.events) << c.name;
        EXPECT_EQ(handled, c.handled) << c.name;
    }
}

TEST(TimeField, TabLeavesTheFieldAndTheHighlightComesBackOnTheSameDigit)
{
    time_field t;
    t.page.view.set_focus(t.field());
    EXPECT_EQ(t.attribute("focus"), 7) << "a field focused the first time edits the hundreds of milliseconds";
    t.set("focus", 3);
    t.page.key(html::vk::tab);
    EXPECT_EQ(t.page.view.focus(), t.by_id("other")) << "Tab skips the spin buttons";
    // Leaving the field stores the digit negated, so the next focus brings back digit 3.
    EXPECT_EQ(t.attribute("focus"), -3);
    t.page.view.set_focus(t.field());
    EXPECT_EQ(t.attribute("focus"), 3);

    t.page.click("plus");
    EXPECT_EQ(t.page.view.focus(), t.by_id("plus"));
    EXPECT_EQ(t.attribute("focus"), 3) << "the focus moved inside the field";
    t.page.view.set_focus(t.by_id("other"));
    EXPECT_EQ(t.attribute("focus"), -3) << "the focus left the field from its button";

    // An empty or non-numeric focus counts as unset, and focusing the field then picks digit 7
    // again.
    for (const wchar_t* unset : {L"", L"x"}) {
        t.field().set_attribute("focus", unset);
        t.page.view.set_focus(t.field());
        EXPECT_EQ(t.attribute("focus"), 7);
        t.page.view.set_focus(t.by_id("other"));
    }
}

// The highlight of a digit: its box in the field's content, found by its colour.
html::rect highlight_of(const picture& shown, const html::rect& field)
{
    // The bounding box of every pixel in the field's content that has exactly highlight_colour.
    // With no such pixel, right stays -1 and an empty rect comes back, which the caller's width
    // check catches.
    int left = 10000, right = -1, top = 10000, bottom = -1;
    for (int y = field.top; y < field.bottom(); ++y)
        for (int x = field.left; x < field.right(); ++x)
            if (shown.at(x, y) == highlight_colour) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? html::rect{} : html::rect{left, top, right - left + 1, bottom - top + 1};
}

TEST(TimeField, EachDigitIsHighlightedWhereAClickFocusesIt)
{
    time_field t;
    t.page.view.set_focus(t.field());
    t.set("time", 88888888);  // 24:41:28.888: ink in every digit
    t.set("time_max", 99999999);
    std::vector<html::rect> boxes;
    // For each digit, the highlight spans the content's height less one row at top and bottom. It
    // holds dark ink (blue channel below 0x60) and lies right of the previous box. A click at its
    // centre focuses the digit again after the focus is moved to the next one (9 wraps to 1).
    for (int digit = 1; digit <= 9; ++digit) {
        t.set("focus", digit);
        const picture shown(t.page);
        const html::rect field = t.content();
        const html::rect box = highlight_of(shown, field);
        ASSERT_GT(box.width, 0) << digit;
        EXPECT_EQ(box.top, field.top + 1) << digit;
        EXPECT_EQ(box.height, field.height - 2) << digit;
        int ink = 0;
        for (int y = box.top; y < box.bottom(); ++y)
            for (int x = box.left; x < box.right(); ++x)
                ink += shown.at(x, y) != highlight_colour && (shown.at(x, y) & 0xFF) < 0x60;
        EXPECT_GT(ink, 0) << "the digit " << digit << " is drawn inside its highlight";
        if (!boxes.empty()) {
            EXPECT_GE(box.left, boxes.back().right()) << digit;
        }
        boxes.push_back(box);

        t.set("focus", digit % 9 + 1);
        t.page.click(box.left + box.width / 2, box.top + box.height / 2);
        EXPECT_EQ(t.attribute("focus"), digit) << "a click at the centre of the highlight";
    }
    // Digits of one group lie one cell apart: the character's width plus the extra spacing.
    EXPECT_EQ(boxes[1].left - boxes[0].left, boxes[0].width);
    EXPECT_EQ(boxes[8].left - boxes[7].left, boxes[0].width);
}

TEST(TimeField, ClicksRightOfTheLastDigitChangeNothingAndLeftOfTheFirstFocusIt)
{
    time_field t;
    t.page.view.set_focus(t.field());
    t.set("focus", 5);
    // x 195 lies right of the last digit and x 1 left of the first. Neither click announces a
    // change.
    t.click_at(195, 13);
    EXPECT_EQ(t.attribute("focus"), 5);
    t.click_at(1, 13);
    EXPECT_EQ(t.attribute("focus"), 1);
    EXPECT_EQ(t.announced(), 0u);
}

TEST(TimeField, RefreshFromTheViewRepaintsTheNewTime)
{
    time_field t;
    const picture before(t.page);
    t.set("time", 3723004);
    // The field handles a refresh (true) and repaints the new time. It returns false for a press
    // from another element, so that press goes on.
    EXPECT_TRUE(t.field().send_event(html::edit_value_changed, reason_refresh));
    EXPECT_NE(picture(t.page), before);
    EXPECT_FALSE(t.field().send_event(html::button_press, 0, t.by_id("other"))) << "presses of other elements go on";
}

}  // namespace
