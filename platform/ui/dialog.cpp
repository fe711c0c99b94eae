#include "platform/ui/dialog.h"

#include "platform/ui/app.h"
#include "platform/ui/window_ref.h"

#include <glib.h>
#include <gtk/gtk.h>

#include <vector>

namespace ui {
namespace {

// Size of a dialog whose WM_CREATE handler sets none.
constexpr int default_width = 378;
constexpr int default_height = 214;

Rect centred(const Rect& size, const Rect& over)
{
    const int left = over.left + (over.width() - size.width()) / 2;
    const int top = over.top + (over.height() - size.height()) / 2;
    return {left, top, left + size.width(), top + size.height()};
}

// The dialogs whose modal loops run, the innermost last.
std::vector<WindowRef>& running_dialogs()
{
    static std::vector<WindowRef> running;
    return running;
}

// An ended dialog is hidden at once, although its loop may still be unwinding: it owns no
// further dialog.
Window* innermost_running_dialog()
{
    for (auto it = running_dialogs().rbegin(); it != running_dialogs().rend(); ++it) {
        if (Window* dialog = it->get(); dialog && dialog->IsWindowVisible())
            return dialog;
    }
    return nullptr;
}

// A dialog that cannot change its size offers moving and closing only, so the window manager
// shows no minimise or maximise button on it (openbox reads this from _MOTIF_WM_HINTS).
void offer_only_move_and_close(GtkWidget* widget)
{
    gtk_widget_realize(widget);
    GdkWindow* window = gtk_widget_get_window(widget);
    gdk_window_set_functions(window, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
    gdk_window_set_decorations(window, static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));
}

}  // namespace

Dialog::~Dialog() = default;

int Dialog::DoModal()
{
    if (IsWindow())
        return -1;
    // Without an owner of its own, the innermost running dialog owns the dialog, else the
    // application's main window.
    Window* named = m_owner ? m_owner : innermost_running_dialog();
    if (!named && App::Current())
        named = App::Current()->GetMainWindow();
    Window* owner = named && named->IsWindow() ? &named->GetTopLevel() : nullptr;
    const Rect area = owner ? owner->GetWindowRect() : WorkAreaNear({0, 0, 1, 1});
    if (!CreateTopLevel(true, owner, centred({0, 0, default_width, default_height}, area))) {
        m_ended = false;
        return -1;
    }
    SetWindowPos(centred(GetWindowRect(), owner ? owner->GetWindowRect() : WorkArea()));

    const WindowRef owner_ref(owner);
    const bool enable_owner_after = owner && owner->IsWindowEnabled();
    if (owner)
        owner->EnableWindow(false);
    if (GtkWidget* widget = this->widget()) {
        gtk_window_set_modal(GTK_WINDOW(widget), TRUE);
        gtk_window_set_type_hint(GTK_WINDOW(widget), GDK_WINDOW_TYPE_HINT_DIALOG);
        if (MinTrackSize() == MaxTrackSize())
            offer_only_move_and_close(widget);
    }
    if (!m_ended)
        ShowWindow(SW_SHOW);
    // The view gets the keys, so Enter and Space act on what has the focus in it.
    if (!children().empty())
        children().front()->SetFocus();
    if (!m_ended && IsWindow()) {
        running_dialogs().push_back(WindowRef(this));
        m_loop = g_main_loop_new(nullptr, FALSE);
        g_main_loop_run(m_loop);
        g_main_loop_unref(m_loop);
        m_loop = nullptr;
        running_dialogs().pop_back();
    }
    if (enable_owner_after && owner_ref.get())
        owner_ref.get()->EnableWindow(true);
    DestroyWindow();
    const int result = m_result;
    m_ended = false;
    m_result = IDCANCEL;
    return result;
}

void Dialog::EndDialog(int result)
{
    m_result = result;
    m_ended = true;
    // Gone from the screen now: what its ender shows next (a message about why) must not
    // appear with the ended dialog still up, while the loop unwinds after the handler.
    ShowWindow(SW_HIDE);
    if (m_loop)
        g_main_loop_quit(m_loop);
}

void Dialog::WindowGone()
{
    TopLevel::WindowGone();
    // A dialog destroyed inside its loop ends it with the result it has.
    if (m_loop) {
        m_ended = true;
        g_main_loop_quit(m_loop);
    }
}

LRESULT Dialog::DefWindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_COMMAND:
        if ((wparam & 0xFFFF) == IDOK)
            OnOK();
        else if ((wparam & 0xFFFF) == IDCANCEL)
            OnCancel();
        return 0;
    case WM_CLOSE:
        OnCancel();
        return 0;
    default:
        return TopLevel::DefWindowProc(message, wparam, lparam);
    }
}

}  // namespace ui
