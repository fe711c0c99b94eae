/*
 * Drives each widget behavior through the fixture's click, key and mouse calls and checks values,
 * states, layout and the events recorded at the window level. codes() strips popup shown and
 * hidden events so expectations list only widget notifications, and tests clear p.events->events
 * between phases so each check sees only its own events. Calls to set_value from code are used
 * throughout to show that programmatic changes raise no events, while the same change by user
 * input does.
 */
#include <gtest/gtest.h>

#include "support/page/page_fixture.h"

using html_test::page;
using html_test::recorded_event;

namespace {

// Codes of the events that reached the window level, popup shown and hidden events left out.
std::vector<unsigned> codes(const page& p) {
    std::vector<unsigned> found;
    for (const auto& e : p.events->events)
        if (e.code != html::popup_ready && e.code != html::popup_dismissed) found.push_back(e.code);
    return found;
}

void type_text(page& p, const std::wstring& text) {
    // Each character goes in as one character event carrying its code, with no key-down or key-up
    // around it.
    for (wchar_t c : text) p.view.key(html::key_event::character, int(c));
}

}  // namespace

TEST(Widgets, ButtonClicksOnReleaseInsideOnly) {
    page p("<style>body { margin: 0 } #b, #d { display: block; width: 40px; height: 20px; behavior: button }"
           "</style><body><div id=b>go</div><div id=d disabled>x</div></body>");
    p.click("b");
    // A click raises a press on the way down and the click on the way up, both at b.
    ASSERT_EQ(codes(p), (std::vector<unsigned>{html::button_press, html::button_click}));
    EXPECT_EQ(p.events->events[1].target_id, L"b");

    p.events->events.clear();
    p.view.mouse(html::mouse_event::down, 10, 10, html::main_button);
    EXPECT_TRUE(p.by_id("b").has_state(html::state_active));
    // Released 200 pixels away, outside the button: only the press is raised, and the active state
    // still goes.
    p.view.mouse(html::mouse_event::up, 200, 150, html::main_button);  // released outside
    EXPECT_EQ(codes(p), (std::vector<unsigned>{html::button_press}));
    EXPECT_FALSE(p.by_id("b").has_state(html::state_active));

    p.events->events.clear();
    EXPECT_TRUE(p.by_id("d").has_state(html::state_disabled));  // from its attribute
    p.click("d");
    // A disabled button raises nothing, not even a press.
    EXPECT_TRUE(p.events->events.empty());

    // The second press of a double click is a press too: two quick clicks are two clicks.
    p.click("b");
    // The double_click event stands for the second press, so it must raise a press and its release
    // a click.
    p.view.mouse(html::mouse_event::double_click, 10, 10, html::main_button);
    p.view.mouse(html::mouse_event::up, 10, 10, html::main_button);
    EXPECT_EQ(codes(p), (std::vector<unsigned>{html::button_press, html::button_click, html::button_press,
                                               html::button_click}));
}

TEST(Widgets, CheckboxAndRadiosChangeOnUserInputOnly) {
    page p("<style>body { margin: 0 } input { display: block }</style><body><input type=checkbox id=c>"
           "<input type=radio name=g id=r1 checked><input type=radio name=g id=r2></body>");
    EXPECT_EQ(p.by_id("c").get_value(), html::value::from_bool(false));
    p.click("c");
    EXPECT_EQ(p.by_id("c").get_value(), html::value::from_bool(true));
    EXPECT_TRUE(p.by_id("c").has_state(html::state_checked));
    p.click("r2");
    EXPECT_EQ(p.by_id("r1").get_value(), html::value::from_bool(false));
    EXPECT_EQ(p.by_id("r2").get_value(), html::value::from_bool(true));
    p.click("r2");  // a checked radio stays checked and raises nothing
    // One event for the checkbox and one for r2; r1 becoming unchecked raises none of its own.
    EXPECT_EQ(codes(p), (std::vector<unsigned>{html::button_state_changed, html::button_state_changed}));

    p.events->events.clear();
    // Checking r1 from code unchecks r2 in the same group, still without any event.
    p.by_id("r1").set_value(html::value::from_bool(true));
    p.by_id("c").set_value(html::value::from_bool(false));
    EXPECT_EQ(p.by_id("r2").get_value(), html::value::from_bool(false));
    EXPECT_EQ(p.by_id("c").get_value(), html::value::from_bool(false));
    EXPECT_TRUE(p.events->events.empty());
}

TEST(Widgets, ALabelledRadioOrCheckboxDrawsItsMarkLeftOfTheLabel) {
    page p("<style>body { margin: 0; font-size: 12px } div { height: 20px } #r { margin-left: 30px }</style><body>"
           "<div><span id=lead>Mode:</span><widget type=radio name=g id=r checked>Normal</widget></div>"
           "<div><widget type=checkbox id=c>Keep</widget></div>"
           "<div><widget type=radio name=g id=bare style='padding: 0; width: 13px; height: 13px'></widget></div></body>");
    // Dark means the red channel, the top byte of 0xRRGGBB, is below 0x40.
    const auto dark = [](unsigned colour) { return (colour >> 16) < 0x40; };
    const html::rect radio = p.border_box("r");
    const int middle = radio.top + radio.height / 2;
    EXPECT_TRUE(dark(p.pixel(radio.left + 6, middle))) << "the checked mark at the left";
    // Fifteen pixels in lies between the mark and the start of the label.
    EXPECT_EQ(p.pixel(radio.left + 15, middle), 0xffffffu) << "a gap between mark and label";
    // The label's text lies right of the mark, inside the padding's room.
    bool label_drawn = false;
    // Any pixel that is not white within x 18 to 59 counts as label text.
    for (int x = radio.left + 18; x < radio.left + 60; ++x)
        label_drawn = label_drawn || p.pixel(x, middle) != 0xffffffu;
    EXPECT_TRUE(label_drawn);
    // Nothing joins the mark to what was drawn before it.
    for (int x = p.border_box("lead").right() + 2; x < radio.left; ++x)
        for (int y = radio.top; y < radio.bottom(); ++y)
            EXPECT_EQ(p.pixel(x, y), 0xffffffu) << x << "," << y;

    const html::rect box = p.border_box("c");
    EXPECT_EQ(p.pixel(box.left + 6, box.top + box.height / 2), 0xffffffu) << "an unchecked box is empty";
    // The left edge of an unchecked box is its grey outline.
    EXPECT_EQ(p.pixel(box.left, box.top + box.height / 2), 0x666666u) << "its outline";
    p.click("c");
    EXPECT_TRUE(p.by_id("c").has_state(html::state_checked));

    // Without a label the mark fills the element, as before.
    const html::rect bare = p.border_box("bare");
    EXPECT_EQ(bare.width, 13);
    p.click("bare");
    // The bare 13 x 13 widget has its mark at its middle once clicked.
    EXPECT_TRUE(dark(p.pixel(bare.left + 6, bare.top + 6)));
}

TEST(Widgets, HyperlinkRaisesItsEventAndFetchesNothing) {
    page p("<body><a id=l href='logfile'>More information</a></body>");
    p.click("l");
    ASSERT_EQ(codes(p), (std::vector<unsigned>{html::hyperlink_click}));
    EXPECT_EQ(p.events->events[0].target_id, L"l");
    // The href goes to no handler; the click only raises hyperlink_click.
    EXPECT_TRUE(p.requested_urls.empty());
}

TEST(Widgets, SelectDropsDownPicksAndOpensUpwardWithoutRoomBelow) {
    // In a 200-pixel view a select at 160 has no room for its list below, so the list must open
    // upward; at 10 it opens downward.
    for (int top : {10, 160}) {
        page p("<style>body { margin: 0 } #s { margin-top: " + std::to_string(top) + "px }</style><body>"
               "<select id=s><option value=0>0</option><option value=1 selected>1</option><option value=two>2</option>"
               "</select></body>", 200, 200);
        html::element s = p.by_id("s");
        // A numeric option value comes back as an integer, while value=two below comes back as a
        // string.
        EXPECT_EQ(s.get_value(), html::value::from_int(1));
        p.click("s");
        // The drop-down list is a popup element inside the select, and its children are the
        // options.
        html::element popup = s.select_first("popup");
        ASSERT_TRUE(popup.is_popup_shown());
        EXPECT_TRUE(s.has_state(html::state_owns_popup));
        html::rect list = *popup.location(html::box::border, html::relative_to::view);
        html::rect box = p.border_box("s");
        if (top == 10) EXPECT_EQ(list.top, box.bottom());
        else EXPECT_EQ(list.bottom(), box.top);

        html::rect third = *popup.children()[2].location(html::box::border, html::relative_to::view);
        p.click(third.left + 2, third.top + 2);
        EXPECT_FALSE(popup.is_popup_shown());
        EXPECT_EQ(s.get_value(), html::value::from_string(L"two"));
        // The select's span shows the text of the picked option, 2, not its value.
        EXPECT_EQ(s.select_first("span").inner_text(), L"2");
        EXPECT_EQ(codes(p), (std::vector<unsigned>{html::select_selection_changed}));

        s.set_value(html::value::from_int(0));
        EXPECT_EQ(s.get_value(), html::value::from_int(0));
        // Setting the value from code raises no event, so the count stays at one.
        EXPECT_EQ(codes(p).size(), 1u);
    }
}

TEST(Widgets, PopupMenuItemClickNamesTheItemAndClosesTheMenu) {
    page p("<style>body { margin: 0 } #h { margin-top: 150px; width: 30px; height: 20px; behavior: popup-menu }"
           "li { height: 16px }</style><body><div id=h align-popup=top><menu id=options_menu>"
           "<li id=Li4>Settings</li><li id=Li1>Open log file</li></menu></div></body>", 200, 200);
    p.click("h");
    html::element menu = p.by_id("options_menu");
    ASSERT_TRUE(menu.is_popup_shown());
    html::rect shown = *menu.location(html::box::border, html::relative_to::view);
    EXPECT_EQ(shown.bottom(), p.border_box("h").top);
    EXPECT_GT(shown.width, 60);  // as wide as "Open log file", not as the 30-pixel button
    p.click("Li1");
    EXPECT_FALSE(menu.is_popup_shown());
    // Unfiltered, the record shows the menu shown, then dismissed, then the item click, so the
    // menu is closed before the click is reported.
    ASSERT_EQ(p.events->events.size(), 3u);
    EXPECT_EQ(p.events->events[0].code, html::popup_ready);
    EXPECT_EQ(p.events->events[1].code, html::popup_dismissed);
    EXPECT_EQ(p.events->events[1].target_id, L"options_menu");
    const recorded_event& e = p.events->events[2];
    EXPECT_EQ(e.code, html::menu_item_click);
    EXPECT_EQ(e.target_id, L"Li1");
    // The event names the item as target and the popup-menu button as source.
    EXPECT_EQ(e.source_id, L"h");
    // Clicking an item leaves the menu in the tree under its own element.
    EXPECT_EQ(p.by_id("Li1").parent().attribute("id"), L"options_menu");
    EXPECT_EQ(p.by_id("Li1").inner_text(), L"Open log file");

    p.click("h");  // a click outside the open menu closes it
    p.click(150, 10);
    EXPECT_FALSE(menu.is_popup_shown());
}

TEST(Widgets, PopupSelectorTakesThePickedItemsValueAndText) {
    // The menu is a sibling of the selector, not inside it; the ::after rule draws a 4 x 4 blue
    // square at the selector's top right.
    page p("<style>body { margin: 0 } #sel { width: 59px; height: 28px; behavior: popup-selector }"
           "#sel { position: relative } #sel::after { content: ''; position: absolute; right: 0; top: 0; width: 4px;"
           " height: 4px; background: #0000ff } li { height: 20px }</style><body><div id=sel value=Length>Length</div>"
           "<menu><li value=Length>Length</li><li value=End>End</li></menu></body>");
    html::element sel = p.by_id("sel");
    html::element menu = p.view.root().select_first("menu");
    auto checked = [&] {
        std::vector<bool> states;
        for (const auto& item : menu.children()) states.push_back(item.has_state(html::state_checked));
        return states;
    };
    EXPECT_EQ(checked(), (std::vector<bool>{true, false}));  // the item of the value at load

    p.click("sel");
    ASSERT_TRUE(menu.is_popup_shown());
    html::rect end = *menu.children()[1].location(html::box::border, html::relative_to::view);
    // Clicks three pixels inside the second item, End.
    p.click(end.left + 3, end.top + 3);
    EXPECT_EQ(sel.get_value(), html::value::from_string(L"End"));
    EXPECT_EQ(sel.inner_text(), L"End");
    EXPECT_EQ(codes(p), (std::vector<unsigned>{html::select_selection_changed}));
    EXPECT_FALSE(menu.is_popup_shown());
    // The checked state moves to the picked item.
    EXPECT_EQ(checked(), (std::vector<bool>{false, true}));
    // The hover that the items lent their owner goes with the popup; the ::after box outlives
    // the re-styling of the states and of the new text.
    EXPECT_FALSE(sel.has_state(html::state_hover));
    const html::rect box = p.border_box("sel");
    // Two pixels in from the top-right corner lies inside the 4 x 4 square of ::after.
    EXPECT_EQ(p.pixel(box.right() - 2, box.top + 2), 0x0000FFu);

    // Setting the value from code moves the checked state back and replaces the text as well.
    sel.set_value(html::value::from_string(L"Length"));
    EXPECT_EQ(checked(), (std::vector<bool>{true, false}));
    EXPECT_EQ(sel.inner_text(), L"Length");
}

TEST(Widgets, DecimalInputEditsWithTheKeyboardWithinItsLimits) {
    page p("<body><input type=decimal id=v minvalue=0 maxvalue=100 step=0.1 value=1.0><div id=o tabindex=0>o</div>"
           "</body>");
    html::element v = p.by_id("v");
    EXPECT_EQ(v.get_value(), html::value::from_float(1.0));
    // The attribute shows the value with the step's one decimal.
    EXPECT_EQ(v.attribute("value"), L"1.0");
    p.click("v");
    p.key(html::vk::back);
    // The caret starts at the end, so two Backspaces leave "1" and typing gives "15.26".
    p.key(html::vk::back);
    type_text(p, L"5.26");
    p.key(html::vk::enter);
    EXPECT_EQ(v.get_value(), html::value::from_float(15.3));  // "15.26" with the step's one decimal
    p.key(html::vk::up);
    // Up adds one step of 0.1 to 15.3.
    EXPECT_EQ(v.attribute("value"), L"15.4");
    p.key(html::vk::home);
    // Home puts the caret first, so the text becomes "915.4", above maxvalue.
    type_text(p, L"9");
    p.click("o");  // losing the focus commits and limits to maxvalue
    EXPECT_EQ(v.get_value(), html::value::from_float(100.0));
    // One event each for Enter, Up and the commit on leaving the field.
    EXPECT_EQ(codes(p), (std::vector<unsigned>(3, html::edit_value_changed)));

    p.click("v");
    // Five Backspaces clear "100.0", and an empty field commits as an undefined value, the fourth
    // event.
    for (int i = 0; i < 5; ++i) p.key(html::vk::back);
    p.key(html::vk::enter);
    EXPECT_TRUE(v.get_value().is_undefined());
    v.set_value(html::value::from_float(2.5));
    EXPECT_EQ(v.attribute("value"), L"2.5");
    // Setting the value from code raises no fifth event.
    EXPECT_EQ(codes(p).size(), 4u);
}

TEST(Widgets, DecimalInputSelectsAllWithCtrlAAndTakesBackTextThatIsNoNumber) {
    const struct {
        const char* name;
        std::vector<int> keys;  // after a click into the field; 'A' with Ctrl held
        const wchar_t* typed;
        bool by_enter;          // committed by Enter, else by the focus going elsewhere
        const wchar_t* shown;
        double number;
    } cases[] = {
        {"Ctrl+A and a number replace the text", {html::vk::letter_a}, L"0.5", false, L"0.5", 0.5},
        {"Ctrl+A and Backspace, then a number", {html::vk::letter_a, html::vk::back}, L"2", true, L"2.0", 2.0},
        {"Ctrl+A, then Home keeps the text", {html::vk::letter_a, html::vk::home}, L"3", false, L"31.0", 31.0},
        {"typed behind the number: not a number", {}, L"0.5", false, L"1.0", 1.0},
        {"the same committed by Enter", {}, L"0.5", true, L"1.0", 1.0},
        {"a lone minus", {html::vk::letter_a}, L"-", false, L"1.0", 1.0},
        // A decimal comma is the point; a second separator makes no number, never a larger one.
        {"a decimal comma", {html::vk::letter_a}, L"0,7", false, L"0.7", 0.7},
        {"the same with a point", {html::vk::letter_a}, L"0.7", true, L"0.7", 0.7},
        {"a comma first", {html::vk::letter_a}, L",5", true, L"0.5", 0.5},
        {"two commas", {html::vk::letter_a}, L"1,2,3", false, L"1.0", 1.0},
        {"a comma and a point", {html::vk::letter_a}, L"1,2.3", true, L"1.0", 1.0},
        {"a lone comma", {html::vk::letter_a}, L",", true, L"1.0", 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page p("<body><input type=decimal id=v minvalue=0 maxvalue=100 step=0.1 value=1.0><div id=o tabindex=0>o"
               "</div></body>");
        html::element v = p.by_id("v");
        p.click("v");
        // Only the letter A is sent with Ctrl held; Backspace and Home go without modifiers.
        for (int key : c.keys) p.key(key, key == html::vk::letter_a ? unsigned(html::control_key) : 0u);
        type_text(p, c.typed);
        if (c.by_enter)
            p.key(html::vk::enter);
        else
            p.click("o");
        // Text that is no number is replaced by the last value, and a whole number is shown with
        // the step's one decimal, so "2" shows as "2.0"; without Ctrl+A the typing lands after
        // "1.0".
        EXPECT_EQ(v.attribute("value"), c.shown);
        EXPECT_EQ(v.get_value(), html::value::from_float(c.number));
        // Raised only when the number changed.
        EXPECT_EQ(codes(p).size(), c.number != 1.0 ? 1u : 0u);
    }
}

TEST(Widgets, ProgressBarFillsItsShareWithTheForegroundPicture) {
    page p("<style>body { margin: 0 } progress { width: 100px; height: 10px; background-color: black; "
           "-foreground-nine-part: url(res-vl:f.png) 1 1 1 1 }</style><body><progress id=p maxvalue=100.0 value=0.0>"
           "</progress></body>",
           200, 50, {{"res-vl:f.png", html_test::png_cells(4, 4, {0x00FF00})}});
    // At value 0 nothing of the foreground is drawn over the black background.
    EXPECT_EQ(p.pixel(10, 5), 0x000000u);
    p.by_id("p").set_value(html::value::from_float(40.0));
    EXPECT_EQ(p.by_id("p").get_value(), html::value::from_float(40.0));
    EXPECT_EQ(p.pixel(10, 5), 0x00FF00u);
    // 40 of 100 fills 40 of the bar's 100 pixels, columns 0 to 39; column 41 stays black.
    EXPECT_EQ(p.pixel(39, 5), 0x00FF00u);
    EXPECT_EQ(p.pixel(41, 5), 0x000000u);
}

TEST(Widgets, ListSelectsAnOptionWithGroups) {
    page p("<style>body { margin: 0 } option { height: 20px }</style><body><widget type=select id=l>"
           "<optgroup><option value=1 selected>One</option><option value=2>Two</option></optgroup>"
           "<option value=x>Ex</option></widget></body>");
    html::element list = p.by_id("l");
    EXPECT_EQ(list.get_value(), html::value::from_int(1));
    // select_all finds options inside and outside the optgroup in order, so [1] is Two.
    html::element two = list.select_all("option")[1];
    html::rect box = *two.location(html::box::border, html::relative_to::view);
    p.click(box.left + 2, box.top + 2);
    EXPECT_EQ(list.get_value(), html::value::from_int(2));
    EXPECT_TRUE(two.has_state(html::state_checked));
    p.key(html::vk::down);
    // Down moves from Two past the end of the group to Ex, whose value is a string.
    EXPECT_EQ(list.get_value(), html::value::from_string(L"x"));
    EXPECT_EQ(codes(p), (std::vector<unsigned>(2, html::select_selection_changed)));
    list.set_value(html::value::from_int(1));
    EXPECT_EQ(list.get_value(), html::value::from_int(1));
    // Setting the value from code raises no third event.
    EXPECT_EQ(codes(p).size(), 2u);
}

TEST(Widgets, SliderMovesInStepsWithinItsRange) {
    page p("<style>body { margin: 0 } #s { width: 108px }</style>"
           "<body><input type=hslider id=s min=10 max=500 step=1 value=200></body>");
    html::element s = p.by_id("s");
    EXPECT_EQ(s.get_value(), html::value::from_int(200));
    // A press four pixels from the left edge sets the minimum, 10.
    p.view.mouse(html::mouse_event::down, 4, 5, html::main_button);
    EXPECT_EQ(s.get_value(), html::value::from_int(10));
    // The slider captured the mouse at the press, so a move outside it still drags, and the value
    // stops at max.
    p.view.mouse(html::mouse_event::move, 300, 5);  // dragged outside: captured, limited to max
    p.view.mouse(html::mouse_event::up, 300, 5, html::main_button);
    EXPECT_EQ(s.get_value(), html::value::from_int(500));
    p.key(html::vk::left);
    EXPECT_EQ(s.get_value(), html::value::from_int(499));
    EXPECT_EQ(codes(p), (std::vector<unsigned>(3, html::edit_value_changed)));
    // A value set from code is limited to max as well.
    s.set_value(html::value::from_int(1000));
    EXPECT_EQ(s.get_value(), html::value::from_int(500));
}

TEST(Widgets, PopupIsDrawnAboveThePageAndNotClippedByItsParent) {
    page p("<style>body { margin: 0 } #box { width: 50px; height: 20px; overflow: hidden; background: white }"
           "#tip { width: 40px; height: 30px; background-color: #ff0000 }</style>"
           "<body><div id=box><popup id=tip></popup></div><div style='height: 100px; background: blue'></div></body>",
           200, 150);
    // The 40 x 30 popup at 20,10 covers x 20 to 59 and y 10 to 39 of the view.
    p.by_id("tip").show_popup_at(20, 10);
    EXPECT_TRUE(p.by_id("box").has_state(html::state_owns_popup));
    EXPECT_EQ(p.pixel(30, 15), 0xFF0000u);  // inside the clipping parent
    // 55,35 is outside #box, whose overflow is hidden, and over the blue block, so the popup is
    // neither clipped nor drawn under later content.
    EXPECT_EQ(p.pixel(55, 35), 0xFF0000u);  // outside it, above the next block
    // Hit testing finds the popup first where it covers other content.
    EXPECT_EQ(p.view.element_at(55, 35), p.by_id("tip"));
    p.by_id("tip").set_style_attribute("left", L"100px");  // moved through its style
    EXPECT_EQ(p.pixel(110, 15), 0xFF0000u);
    p.by_id("tip").hide_popup();
    // Once hidden, the blue block shows again where the moved popup was.
    EXPECT_EQ(p.pixel(110, 35), 0x0000FFu);
    EXPECT_EQ(p.by_id("tip").location(html::box::border, html::relative_to::view), std::nullopt);
}

TEST(Widgets, AnswerTheKeyboardWhenFocused) {
    page p("<style>body { margin: 0 } #b { display: block; height: 20px; behavior: button }</style><body>"
           "<div id=b>b</div><input type=checkbox id=c><select id=s><option>a</option><option>b</option></select>"
           "</body>");
    struct step { const char* id; int key; unsigned code; };
    const step steps[] = {
        {"b", html::vk::space, html::button_click},
        {"b", html::vk::enter, html::button_click},
        {"c", html::vk::space, html::button_state_changed},
        {"s", html::vk::down, html::select_selection_changed},
    };
    for (const auto& s : steps) {
        p.events->events.clear();
        // Only one element is given focus per step, and keys go to the focused element.
        p.by_id(s.id).set_state(html::state_focus, 0);
        p.key(s.key);
        auto found = codes(p);
        // The step only needs its code among the events, since a key may raise others as well.
        EXPECT_NE(std::find(found.begin(), found.end(), s.code), found.end()) << s.id << " " << s.key;
    }
    EXPECT_EQ(p.by_id("c").get_value(), html::value::from_bool(true));
    // An option without a value attribute gives its text as the value.
    EXPECT_EQ(p.by_id("s").get_value(), html::value::from_string(L"b"));
}

TEST(Widgets, CursorComesFromTheStyleOrTheHandler) {
    page p("<style>body { margin: 0 } div { height: 20px } #h { cursor: pointer } #m { cursor: move }</style>"
           "<body><div id=h></div><div id=m></div><div id=n></div></body>");
    // Each y falls in one of the 20-pixel divs; the last one has no cursor rule and shows the
    // arrow.
    const std::pair<int, int> cases[] = {{10, html::cursor_hand}, {30, html::cursor_move}, {50, html::cursor_arrow}};
    for (const auto& [y, cursor] : cases) {
        p.view.mouse(html::mouse_event::move, 5, y);
        EXPECT_EQ(p.view.cursor(), cursor) << y;
    }
}
