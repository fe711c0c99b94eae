#pragma once
// What the program's boxes share (the progress boxes, the message box, the settings box): a
// modal dialog of a fixed size and first title that holds one page view over its whole client
// area. The size is the client size (on X11 the window manager adds its own frame), and the
// user cannot change it. The box cannot be created when its view cannot (DoModal answers -1).
// OK and Cancel commands, Escape and the close button end it with IDOK or IDCANCEL.

#include "app/page_view/layout_view.h"
#include "platform/ui/dialog.h"

#include <string>

class box_frame : public ui::Dialog {
protected:
    // owner: the window the box belongs to; none: the innermost running box, else the main window.
    box_frame(ui::Window* owner, int width, int height, std::wstring first_title);

    // The view that the box holds.
    virtual layout_view& View() = 0;

    ui::LRESULT WindowProc(unsigned message, ui::WPARAM wparam, ui::LPARAM lparam) override;

private:
    int OnCreate();

    int m_width;
    int m_height;
    std::wstring m_first_title;
};
