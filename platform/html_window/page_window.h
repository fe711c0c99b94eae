#pragma once
// A child view of the window layer that shows a page of the page layer: the base of every
// window that shows a page. It lays the page out at its size, paints it on WM_PAINT (white
// where the page paints nothing), hands it mouse, wheel (in notches), key, character and
// focus input, applies the cursor the page asks for, repaints when the page asks for it and
// runs the page's posted events from the main loop. While the page shows a popup it asks for
// Escape (WM_GETDLGCODE), so in a dialog Escape closes the popup before it cancels the
// dialog. Elements' `title` texts show as tooltips. UI thread only.

#include "platform/html/view.h"
#include "platform/ui/window.h"

#include <optional>

namespace html_window {

class PageWindow : public ui::Window {
public:
    PageWindow();

    html::view& page() { return m_page; }

    // The page's `title` under the point (see html::view::tooltip_at).
    std::optional<ui::ToolTip> ToolTipAt(ui::Point client) override;

protected:
    // Hands the message to the page first. The answer when the page took the message;
    // nothing when the window's own handling should see it. WM_CREATE gives the page the
    // window's size (a page loaded then is laid out at it) and WM_SIZE resizes and lays out
    // the page; both then go on. A subclass's WindowProc calls this before its own handling.
    std::optional<ui::LRESULT> PageProc(unsigned message, ui::WPARAM wparam, ui::LPARAM lparam);
    ui::LRESULT WindowProc(unsigned message, ui::WPARAM wparam, ui::LPARAM lparam) override;

private:
    bool Mouse(html::mouse_event type, ui::LPARAM point, unsigned buttons, int wheel = 0);
    bool Key(html::key_event type, int code);
    void ApplyCursor();
    // Follows Shift, Control and Alt from their own key messages (the page reads them with
    // Tab and other keys); forgotten when the focus goes.
    void TrackModifier(unsigned virtual_key, bool down);

    html::view m_page;
    unsigned m_modifiers = 0;
};

}  // namespace html_window
