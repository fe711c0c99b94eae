#pragma once
// Modal dialogs. DoModal creates the window (its WM_CREATE handler sizes and titles it and
// creates the child view), centres it over its owner, makes the owner's top-level window
// insensitive, gives the keyboard focus to its first child and runs a nested main loop, in
// which timers and posted messages go on, until EndDialog. Dialogs nest. A dialog without an
// owner is owned by the innermost dialog whose loop runs, else by the application's main
// window. Escape (unless the focused window wants it, see WM_GETDLGCODE), the title bar's
// close button and WM_COMMAND IDCANCEL end the dialog through OnCancel; WM_COMMAND IDOK
// through OnOK. A dialog whose size limits (WM_GETMINMAXINFO) fix its size offers the window
// manager moving and closing only: no minimise, maximise or resize.

#include "platform/ui/top_level.h"

typedef struct _GMainLoop GMainLoop;

namespace ui {

class Dialog : public TopLevel {
public:
    explicit Dialog(Window* owner = nullptr) : m_owner(owner) {}
    ~Dialog() override;

    // IDOK, IDCANCEL or the result given to EndDialog; -1 when the window could not be created.
    virtual int DoModal();
    // Ends the modal loop with the result and hides the dialog at once. Callable at any time:
    // from a handler, a timer callback, during creation or before DoModal (which then returns
    // at once).
    void EndDialog(int result);

protected:
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    LRESULT DefWindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override;
    void WindowGone() override;

private:
    Window* m_owner;
    bool m_ended = false;
    int m_result = IDCANCEL;
    GMainLoop* m_loop = nullptr;
};

}  // namespace ui
