/*
 * Drives the program's boxes in tests through the headless backend. An owner frame with a child
 * view stands in for the main window. A box runs modally while a one-shot timer fires the test's
 * action inside that loop, and clicks and keys go straight to the page view, which must be the
 * box's first child.
 */
#include "box_driver.h"

#include "platform/ui/input.h"
#include "platform/ui/thread_timer.h"

#include <gtest/gtest.h>

OwnerWindows::OwnerWindows()
{
    EXPECT_TRUE(frame.CreateFrame(L"", {100, 100, 822, 600}));
    EXPECT_TRUE(view.CreateChild(frame));
}

OwnerWindows::~OwnerWindows()
{
    frame.DestroyWindow();
}

int run_box(ui::Dialog& box, const std::function<void()>& action)
{
    // The timer kills itself before the action, so the action runs once even if it starts a nested
    // modal loop.
    const unsigned timer = ui::SetTimer(1, [&](unsigned self) {
        ui::KillTimer(self);
        action();
    });
    const int result = box.DoModal();
    // Needed when the box ended before the timer fired.
    ui::KillTimer(timer);
    return result;
}

layout_view& view_of(ui::Dialog& box)
{
    // Throws when the box has no children, or when its first child is not a layout_view.
    return dynamic_cast<layout_view&>(*box.children().at(0));
}

html::element element_of(ui::Dialog& box, const std::wstring& id)
{
    return view_of(box).page().root().find_first("id", id);
}

void click(ui::Dialog& box, const std::string& selector)
{
    static std::uint32_t time_ms = 0;
    const auto place = view_of(box).page().root().select_first(selector).location(html::box::border, html::relative_to::view);
    ASSERT_TRUE(place) << "nothing shown matches " << selector;
    // For a border box 100 wide at left 20, x is 70.
    const ui::Point centre{place->left + place->width / 2, place->top + place->height / 2};
    layout_view& view = view_of(box);
    ui::DeliverMouseMove(view, centre, 0);
    // Far apart in time, so that no two clicks make a double click.
    time_ms += 10000;
    ui::DeliverMouseDown(view, ui::MouseButton::left, centre, ui::MK_LBUTTON, time_ms);
    ui::DeliverMouseUp(view, ui::MouseButton::left, centre, 0);
}

void press(ui::Dialog& box, unsigned virtual_key)
{
    layout_view& view = view_of(box);
    ui::DeliverKey(view, virtual_key, 0, true);
    ui::DeliverKey(view, virtual_key, 0, false);
}
