/*
 * Implements the window tree and its message dispatch, over GTK widgets or, on the headless
 * backend, over plain state. SendMessage calls WindowProc at once. PostMessage queues the message
 * with a WindowRef, and one GLib idle source delivers the queue one message per loop turn.
 * CreateWith ends every creation: it links the parent, connects events, and sends WM_CREATE and
 * the first WM_SIZE. DestroyWindow sends WM_DESTROY, destroys the children, unlinks the window and
 * finishes with PostNcDestroy.
 */
#include "platform/ui/window.h"

#include "platform/ui/app.h"
#include "platform/ui/backend.h"
#include "platform/ui/cursor.h"
#include "platform/ui/gtk_events.h"
#include "platform/ui/input.h"
#include "platform/ui/window_ref.h"

#include "base/guarded.h"
#include "base/log.h"
#include "base/text_convert.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <deque>
#include <utility>

namespace ui {
namespace {

// target.get() can give null at delivery, and such messages are dropped.
struct PostedMessage {
    WindowRef target;
    unsigned message;
    WPARAM wparam;
    LPARAM lparam;
};

std::deque<PostedMessage>& posted()
{
    static std::deque<PostedMessage> queue;
    return queue;
}

// This is the id of the attached idle source, or 0 when none is attached; PostMessage attaches a
// source only while it is 0.
guint posted_source = 0;

bool is_posted_source()
{
    GSource* current = g_main_current_source();
    return current && g_source_get_id(current) == posted_source;
}

// One posted message per turn of the main loop, so timers and events interleave with them.
// The source may recurse: a handler that runs a modal loop still gets the messages posted
// meanwhile.
gboolean deliver_posted(gpointer)
{
    if (!posted().empty()) {
        // The message is copied out and popped before delivery, so a handler that posts or runs a
        // nested loop finds the queue already advanced.
        const PostedMessage next = posted().front();
        posted().pop_front();
        if (Window* window = next.target.get()) {
            guarded(L"ui::PostMessage", [&] { window->SendMessage(next.message, next.wparam, next.lparam); });
        }
    }
    if (!posted().empty())
        return G_SOURCE_CONTINUE;
    // The id is cleared only when the source running this callback is the recorded one, so the
    // next PostMessage attaches a fresh source.
    if (is_posted_source())
        posted_source = 0;
    return G_SOURCE_REMOVE;
}

}  // namespace

Window::Window() = default;

Window::~Window()
{
    // This runs after any derived destructor has finished, so by C++ rules the messages sent here
    // reach only Window's own WindowProc and DefWindowProc.
    if (IsWindow())
        DestroyWindow();
}

bool Window::CreateChild(Window& parent)
{
    // Creation fails for a window that already exists or a parent that does not.
    if (IsWindow() || !parent.IsWindow())
        return false;
    GtkWidget* widget = nullptr;
    // A headless parent has no widget, so its child is headless too.
    if (parent.widget()) {
        widget = gtk_drawing_area_new();
        gtk_widget_set_can_focus(widget, TRUE);
        gtk_container_add(GTK_CONTAINER(parent.widget()), widget);
    }
    // A child starts out covering its parent's whole window rect.
    const Rect area = parent.GetWindowRect();
    if (!CreateWith(widget, &parent, area))
        return false;
    if (parent.IsWindowVisible())
        ShowWindow(SW_SHOW);
    return true;
}

bool Window::CreateWith(GtkWidget* widget, Window* parent, Rect rect)
{
    // Each creation gets a fresh token; SendMessage holds a copy of it while a handler runs, and
    // DestroyWindow releases it.
    m_alive = std::make_shared<bool>(true);
    m_widget = widget;
    m_parent = parent;
    m_rect = rect;
    m_size_kind = SIZE_RESTORED;
    // The child is linked before WM_CREATE, so GetTopLevel already works inside that handler.
    if (parent)
        parent->m_children.push_back(this);
    if (widget)
        ConnectWindowEvents(*this, widget);
    // A WM_CREATE answer of -1 aborts creation; the window is destroyed, which sends WM_DESTROY.
    if (SendMessage(WM_CREATE) == -1) {
        DestroyWindow();
        return false;
    }
    // A WM_CREATE handler may have destroyed the window, so the first WM_SIZE goes out only if it
    // still exists.
    if (IsWindow())
        SendMessage(WM_SIZE, m_size_kind, MakeSizeParam(m_rect.width(), m_rect.height()));
    return IsWindow();
}

void Window::DestroyWindow()
{
    // m_destroying stops re-entry, for instance from a WM_DESTROY handler or a child that destroys
    // this window.
    if (!IsWindow() || m_destroying)
        return;
    m_destroying = true;
    SendMessage(WM_DESTROY);
    // The loop runs over a copy because each child's DestroyWindow erases the child from
    // m_children.
    for (Window* child : std::vector<Window*>(m_children))
        child->DestroyWindow();
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_parent = nullptr;
    m_alive.reset();
    m_visible = false;
    if (GtkWidget* widget = std::exchange(m_widget, nullptr)) {
        // Handlers that have this window as data are removed before the widget is destroyed, so
        // its teardown signals reach no window code.
        g_signal_handlers_disconnect_by_data(widget, this);
        gtk_widget_destroy(widget);
    }
    m_destroying = false;
    // The App is told first, then WindowGone lets subclasses clean up, and PostNcDestroy comes
    // last.
    App::WindowDestroyed(*this);
    WindowGone();
    PostNcDestroy();
}

Window& Window::GetTopLevel()
{
    Window* window = this;
    while (window->m_parent)
        window = window->m_parent;
    return *window;
}

LRESULT Window::SendMessage(unsigned message, WPARAM wparam, LPARAM lparam)
{
    if (!IsWindow())
        return 0;
    // The copy keeps the token's bool allocated while the handler runs, even if the handler
    // destroys the window and resets m_alive.
    const std::shared_ptr<bool> keep = m_alive;
    return WindowProc(message, wparam, lparam);
}

void Window::PostMessage(unsigned message, WPARAM wparam, LPARAM lparam)
{
    if (!IsWindow())
        return;
    posted().push_back({WindowRef(this), message, wparam, lparam});
    if (!posted_source) {
        GSource* source = g_idle_source_new();
        // Default priority, rather than the idle priority that g_idle_source_new gives, puts
        // posted messages level with timers and most events.
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        g_source_set_can_recurse(source, TRUE);
        g_source_set_callback(source, deliver_posted, nullptr, nullptr);
        posted_source = g_source_attach(source, nullptr);
        // After attaching, the main context holds its own reference, so dropping this one leaves
        // the source running.
        g_source_unref(source);
    }
}

LRESULT Window::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProc(message, wparam, lparam);
}

LRESULT Window::DefWindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_SETCURSOR: {
        // The parent gets the first say, so a nonzero answer from any ancestor decides the cursor.
        if (m_parent && m_parent->SendMessage(WM_SETCURSOR, wparam, lparam))
            return 1;
        // Over a child, the child picks its own shape.
        if (reinterpret_cast<Window*>(wparam) != this)
            return 0;
        // The hit-test code is the low word of lparam, read as signed.
        switch (static_cast<std::int16_t>(lparam & 0xFFFF)) {
        case HTLEFT:
        case HTRIGHT:
            SetCursor(Cursor::size_we);
            break;
        case HTTOP:
        case HTBOTTOM:
            SetCursor(Cursor::size_ns);
            break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
            SetCursor(Cursor::size_nwse);
            break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            SetCursor(Cursor::size_nesw);
            break;
        default:
            SetCursor(Cursor::arrow);
        }
        return 1;
    }
    default:
        return 0;
    }
}

void Window::MoveTo(Rect rect, WPARAM size_kind)
{
    // WM_SIZE goes out only when the size or the size kind changes; a move alone sends nothing.
    const bool resized = rect.width() != m_rect.width() || rect.height() != m_rect.height() || size_kind != m_size_kind;
    m_rect = rect;
    m_size_kind = size_kind;
    // Headless windows have no GTK layout, so the children are resized here to fill the parent.
    if (!m_widget) {
        for (Window* child : m_children)
            child->MoveTo(rect, SIZE_RESTORED);
    }
    if (resized)
        SendMessage(WM_SIZE, size_kind, MakeSizeParam(rect.width(), rect.height()));
}

void Window::ShowWindow(int command)
{
    if (!IsWindow())
        return;
    // Any command but SW_HIDE shows the window. Only the direct children's flags follow the
    // parent's.
    m_visible = command != SW_HIDE;
    for (Window* child : m_children)
        child->m_visible = m_visible;
    if (m_widget)
        m_visible ? gtk_widget_show_all(m_widget) : gtk_widget_hide(m_widget);
}

Rect Window::GetClientRect() const
{
    return {0, 0, m_rect.width(), m_rect.height()};
}

Rect Window::GetWindowRect() const
{
    GdkWindow* window = m_widget ? gtk_widget_get_window(m_widget) : nullptr;
    // Before the widget is realised GDK knows no place, so the stored rect is returned.
    if (!window || !gtk_widget_get_realized(m_widget))
        return m_rect;
    int x = 0, y = 0;
    gdk_window_get_origin(window, &x, &y);
    // The origin comes from GDK, and the size from the stored rect.
    return {x, y, x + m_rect.width(), y + m_rect.height()};
}

Point Window::ScreenToClient(Point screen) const
{
    const Rect rect = GetWindowRect();
    return {screen.x - rect.left, screen.y - rect.top};
}

Point Window::ClientToScreen(Point client) const
{
    const Rect rect = GetWindowRect();
    return {client.x + rect.left, client.y + rect.top};
}

void Window::Invalidate()
{
    m_needs_paint = true;
    if (m_widget)
        gtk_widget_queue_draw(m_widget);
}

void Window::Paint(cairo_t* cr)
{
    // The flag is cleared before the handlers run, so an Invalidate from inside WM_PAINT is kept.
    m_needs_paint = false;
    // Both messages carry the cairo context as wparam, the background first.
    SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(cr));
    SendMessage(WM_PAINT, reinterpret_cast<WPARAM>(cr));
}

void Window::SetFocus()
{
    if (!IsWindow())
        return;
    if (m_widget) {
        gtk_widget_grab_focus(m_widget);
        return;
    }
    DeliverFocus(*this, true);
}

void Window::EnableWindow(bool enable)
{
    m_enabled = enable;
    if (m_widget)
        gtk_widget_set_sensitive(m_widget, enable);
}

void Window::DragAcceptFiles(bool accept)
{
    m_accepts_files = accept;
    if (m_widget)
        ApplyDropTarget(m_widget, accept);
}

void Window::SetWindowText(const std::wstring& text)
{
    m_text = text;
    // Only top-level GTK windows have a title; other windows keep just m_text.
    if (m_widget && GTK_IS_WINDOW(m_widget))
        gtk_window_set_title(GTK_WINDOW(m_widget), wide_to_narrow(text).c_str());
}

bool Window::SetIcon(std::span<const unsigned char> image)
{
    // No bytes are no image: the window keeps its icon.
    if (image.empty())
        return false;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    const bool read = gdk_pixbuf_loader_write(loader, image.data(), image.size(), nullptr) &&
                      gdk_pixbuf_loader_close(loader, nullptr);
    // The pixbuf belongs to the loader, so it is used before the loader is released and is not
    // unreferenced itself.
    GdkPixbuf* pixbuf = read ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (!read)
        gdk_pixbuf_loader_close(loader, nullptr);
    if (pixbuf && m_widget && GTK_IS_WINDOW(m_widget))
        gtk_window_set_icon(GTK_WINDOW(m_widget), pixbuf);
    g_object_unref(loader);
    return pixbuf != nullptr;
}

void PumpMessages()
{
    // Dispatches every pending event and source without blocking, and returns once nothing more is
    // ready.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

}  // namespace ui
