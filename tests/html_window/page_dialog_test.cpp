// A page in a dialog on the headless backend: Escape closes a shown popup of the page first and
// cancels the dialog only when none is shown.

#include "platform/html_window/page_window.h"

#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/thread_timer.h"
#include "platform/ui/virtual_keys.h"

#include <gtest/gtest.h>

namespace {

// A dialog whose only child is the page window; the dialog is given a 300×200 rectangle while it
// is being created.
class PageBox : public ui::Dialog {
public:
    html_window::PageWindow view;

protected:
    // On WM_CREATE, returning -1 reports that the page child could not be created, and every other
    // message goes on to the dialog's default handling.
    ui::LRESULT WindowProc(unsigned message, ui::WPARAM wparam, ui::LPARAM lparam) override
    {
        if (message == ui::WM_CREATE) {
            SetWindowPos({0, 0, 300, 200});
            return view.CreateChild(*this) ? 0 : -1;
        }
        return ui::Dialog::WindowProc(message, wparam, lparam);
    }
};

TEST(PageDialog, EscapeClosesTheShownPopupBeforeItCancelsTheBox)
{
    PageBox box;
    ASSERT_TRUE(box.view.page().load("<body><popup id=menu><li>one</li></popup></body>"));
    std::vector<std::string> steps;
    // The timer only fires once DoModal's loop runs, so the popup is shown and the keys arrive
    // while the box is open. It kills itself first so that it runs once. The first Escape must
    // only close the popup; the second one cancels the box.
    const unsigned timer = ui::SetTimer(1, [&](unsigned self) {
        ui::KillTimer(self);
        const html::element menu = box.view.page().root().find_first("id", L"menu");
        menu.show_popup_at(10, 10);
        ui::DeliverKey(box.view, ui::VK_ESCAPE, 0x1B, true);
        steps.push_back(menu.is_popup_shown() ? "popup shown" : "popup closed");
        steps.push_back(box.IsWindow() ? "box open" : "box gone");
        ui::DeliverKey(box.view, ui::VK_ESCAPE, 0x1B, true);
    });
    EXPECT_EQ(box.DoModal(), ui::IDCANCEL);
    // This covers the case where DoModal returned before the timer fired.
    ui::KillTimer(timer);
    // The two steps record the state between the two Escapes.
    EXPECT_EQ(steps, (std::vector<std::string>{"popup closed", "box open"}));
}

}  // namespace
