#pragma once
// The program's main window on the private display, as the application object makes it: the
// main frame with its view, bound to the real controller and engine, shown at a place of the
// test's choosing, its message boxes the program's own.

#include "app/frame/main_frame.h"
#include "platform/ui/app.h"

#include <string>

class main_window : public ui::App {
public:
    // The window opens at (x, y) by the opening rules; mapped and focused on return.
    main_window(int x, int y);
    ~main_window() override;

    CMainFrame& frame() { return m_frame; }
    // The main page's element's border box on the screen.
    ui::Rect screen_rect_of(const std::wstring& id);

    int DoMessageBox(const std::wstring& prompt, unsigned type, unsigned prompt_id) override;

private:
    CMainFrame m_frame;
};
