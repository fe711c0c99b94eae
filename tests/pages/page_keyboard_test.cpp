// The pages from the keyboard: Tab walks the controls in page order and the focused one shows a
// focus ring; the window buttons never take the focus; open popup lists take the keys of a
// combo box's list. Screenshots of the ring and of an open list land in artefacts/.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "pages/fixture/main_page.h"

using pages_test::main_page;
using pages_test::program_page;

namespace {

// Names the element by its id, else by "." and its class, else by its tag. The tag is widened byte
// by byte.
std::wstring name_of(const html::element& el) {
    if (auto id = el.attribute("id")) return *id;
    if (auto kind = el.attribute("class")) return L"." + *kind;
    const std::string tag = el.tag();
    return std::wstring(tag.begin(), tag.end());
}

// Collects the pixels of the box, clipped to the view, row by row. Parts of the box outside the
// view are dropped, so the count can be smaller than width × height.
std::vector<unsigned> pixels_in(html_test::page& p, const html::rect& box) {
    const std::vector<unsigned> all = p.pixels();
    std::vector<unsigned> inside;
    for (int y = std::max(box.top, 0); y < std::min(box.bottom(), p.view.height()); ++y)
        for (int x = std::max(box.left, 0); x < std::min(box.right(), p.view.width()); ++x)
            inside.push_back(all[size_t(y * p.view.width() + x)]);
    return inside;
}

// Presses Tab through the whole order once: each focused control's pixels change as it takes
// the focus; answers the names in the order met.
std::vector<std::wstring> tab_through(html_test::page& p, size_t steps) {
    std::vector<std::wstring> order;
    for (size_t i = 0; i < steps; ++i) {
        // The control Tab goes to, looked at while it does not have the focus yet.
        const html::element before = p.view.focus();
        p.view.move_focus(true);
        const html::element next = p.view.focus();
        p.view.set_focus(before);
        // The control's border box and two pixels around it, where a ring may stand outside.
        html::rect box = *next.location(html::box::border, html::relative_to::view);
        box = {box.left - 2, box.top - 2, box.width + 4, box.height + 4};
        const std::vector<unsigned> unfocused = pixels_in(p, box);
        // A real Tab key press must land on the same control that move_focus predicted.
        p.key(html::vk::tab);
        EXPECT_EQ(p.view.focus(), next);
        const std::wstring name = name_of(next);
        EXPECT_NE(pixels_in(p, box), unfocused) << "no focus mark on " << std::string(name.begin(), name.end());
        // The name recorded is the one of the control actually focused after the key press.
        order.push_back(name_of(p.view.focus()));
    }
    return order;
}

}  // namespace

// The main page's order lists 15 controls and ends on browse-button again: the last Tab wraps from
// go-button back to the first control.
TEST(PageKeyboard, TabShowsAFocusRingOnEachControlInPageOrder) {
    const struct {
        const wchar_t* page;
        int width, height;
        std::vector<std::wstring> order;
        const char* shot;
    } pages[] = {
        {L"DEFAULT", main_page::width, main_page::height,
         {L"browse-button", L"start_time", L"set_beg", L".time_selector_menu", L"length_time", L"set_end",
          L"stop-button", L"play-button", L"preview-button", L"fade-in", L"fade-out", L"volume-adjuster",
          L"help-button", L"go-button", L"browse-button"},
         "focus_ring_main_page.png"},
        {L"MESSAGEBOX", 444, 201, {L"cancel-button", L"a", L"ok-button"}, "focus_ring_message_box.png"},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(std::string(page.page, page.page + wcslen(page.page)));
        program_page shown(page.page, page.width, page.height);
        html_test::page& p = shown.page;
        // Sets the focus state on the OK button, so the walk starts after it: the order begins at
        // Cancel and ends back on OK.
        if (std::wstring(page.page) == L"MESSAGEBOX") p.by_id("ok-button").set_state(html::state_focus, 0);
        EXPECT_EQ(tab_through(p, page.order.size()), page.order);
        // The main page with the focus on a fade list; the message box with it on its link.
        if (std::wstring(page.page) == L"DEFAULT") p.view.set_focus(p.by_id("fade-in"));
        p.save_png((pages_test::artefacts_folder() / page.shot).string());
    }
}

// Each button gets a fresh page with the focus on the start field.
TEST(PageKeyboard, WindowButtonsNeverTakeTheFocusSoSpaceNeverRepeatsThem) {
    for (const char* id : {"min_box", "max_box", "close_box"}) {
        SCOPED_TRACE(id);
        main_page m;
        html_test::page& p = m.page;
        p.view.set_focus(p.by_id("start_time"));
        p.click(id);
        // The click must have raised an event from the button itself.
        ASSERT_FALSE(p.events->events.empty());
        EXPECT_EQ(p.events->events.back().source_id, std::wstring(id, id + strlen(id)));
        EXPECT_EQ(p.view.focus(), p.by_id("start_time")) << "the focus stays where it was in the page";
        // Only events from the following Space and Enter presses are checked. None of them may be
        // a button click.
        p.events->events.clear();
        for (int key : {html::vk::space, html::vk::enter}) p.key(key);
        for (const auto& event : p.events->events) EXPECT_NE(event.code, unsigned(html::button_click));
    }
}

TEST(PageKeyboard, OpenListsTakeUpDownEnterSpaceAndEscapeAsAComboBox) {
    using namespace html::vk;
    const struct {
        const char* name;
        const wchar_t* page;
        const char* selector;
        std::vector<int> keys;  // after the control has the focus
        bool opened_by_click;
        std::wstring value;      // the control's value afterwards
        bool changed;            // a select-selection-changed was raised
    } cases[] = {
        {"Length/End: Down and Enter pick End", L"DEFAULT", ".time_selector_menu", {space, down, enter}, false, L"End", true},
        {"Length/End opened by a click", L"DEFAULT", ".time_selector_menu", {down, enter}, true, L"End", true},
        {"Length/End: Escape keeps Length", L"DEFAULT", ".time_selector_menu", {enter, down, escape}, false, L"Length", false},
        {"Length/End: Up stops at the first", L"DEFAULT", ".time_selector_menu", {space, up, up, space}, false, L"Length", true},
        {"fade in: Space, Down twice, Space", L"DEFAULT", "#fade-in", {space, down, down, space}, false, L"3", true},
        {"fade out: End and Enter", L"DEFAULT", "#fade-out", {enter, end, enter}, false, L"10", true},
        {"fade out: Escape keeps 1", L"DEFAULT", "#fade-out", {enter, down, escape}, false, L"1", false},
        {"settings: Ogg quality, Down and Enter", L"SETTINGBOX", "#ogg_select", {space, down, enter}, false, L"1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool main = c.page == std::wstring(L"DEFAULT");
        // Pages other than the main one are shown at 420 × 390.
        program_page shown(c.page, main ? main_page::width : 420, main ? main_page::height : 390);
        html_test::page& p = shown.page;
        const html::element control = p.view.root().select_first(c.selector);
        ASSERT_TRUE(control);
        // A control inside an option tab gets that tab marked as selected.
        if (const html::element tab = control.closest(".option-tab")) tab.set_attribute("selected", L"selected");
        p.view.set_focus(control);
        // A click in the control's centre opens its list, so those cases start with Down.
        if (c.opened_by_click) {
            const html::rect box = *control.location(html::box::border, html::relative_to::view);
            p.click(box.left + box.width / 2, box.top + box.height / 2);
        }
        // Clearing here leaves out any events from the click, so only the keys' events decide
        // "changed".
        p.events->events.clear();
        for (size_t i = 0; i < c.keys.size(); ++i) {
            p.key(c.keys[i]);
            // Only in the first case, after Space and Down, is End marked in the open list and a
            // screenshot saved.
            if (&c == cases && i == 1) {  // End marked in the open Length/End list
                EXPECT_TRUE(p.view.root().select_first(".selector_menu li[value=End]").has_state(html::state_current));
                p.save_png((pages_test::artefacts_folder() / "open_list_length_end.png").string());
            }
        }
        EXPECT_FALSE(p.view.any_popup_shown()) << "the list is closed";
        EXPECT_EQ(control.get_value().to_text(), c.value);
        const bool changed = std::any_of(p.events->events.begin(), p.events->events.end(), [](const auto& event) {
            return event.code == unsigned(html::select_selection_changed);
        });
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(p.view.focus(), control) << "the focus stays on the list's control";
    }
}

// The menu's item ids do not follow its order: Space opens it at Li4, and Down moves to Li1.
TEST(PageKeyboard, TheOptionsMenuOpensFromTheKeyboardAtItsFirstItem) {
    main_page m;
    html_test::page& p = m.page;
    p.view.set_focus(p.by_id("help-button"));
    p.key(html::vk::space);
    const html::element menu = p.by_id("options_menu");
    ASSERT_TRUE(menu.is_popup_shown());
    EXPECT_TRUE(p.by_id("Li4").has_state(html::state_current));
    p.key(html::vk::down);
    EXPECT_TRUE(p.by_id("Li1").has_state(html::state_current));
    EXPECT_FALSE(p.by_id("Li4").has_state(html::state_current));
    p.events->events.clear();
    // Enter closes the menu and raises a menu_item_click whose target is the current item.
    p.key(html::vk::enter);
    EXPECT_FALSE(menu.is_popup_shown());
    const auto click = std::find_if(p.events->events.begin(), p.events->events.end(),
                                    [](const auto& event) { return event.code == unsigned(html::menu_item_click); });
    ASSERT_NE(click, p.events->events.end());
    EXPECT_EQ(click->target_id, L"Li1");
}
