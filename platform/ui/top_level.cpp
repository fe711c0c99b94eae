/*
 * Ties a top-level Window to a GTK window. TopLevelEvents turns GTK signals into state changes and
 * window messages. With a widget, Maximize, Minimize and Restore only ask GTK, and the
 * window-state handler later sets m_zoomed and m_iconic and sends WM_SIZE. Without one, they
 * change the flags and send WM_SIZE themselves. Screen signals are connected per window and
 * dropped in WindowGone and the destructor.
 */
#include "platform/ui/top_level.h"

#include "platform/ui/input.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_ref.h"

#include "base/guarded.h"
#include "base/log.h"
#include "base/text_convert.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <utility>

namespace ui {

// GTK's side of a top-level window: size, state, closing, focus and keys.
class TopLevelEvents {
public:
    // Every handler gets the TopLevel as user data. The screen handler ids are kept because the
    // default screen outlives the window and its signals must be disconnected by hand.
    static void Connect(TopLevel& window, GtkWidget* widget)
    {
        g_signal_connect(widget, "size-allocate", G_CALLBACK(on_size_allocate), &window);
        g_signal_connect(widget, "window-state-event", G_CALLBACK(on_window_state), &window);
        g_signal_connect(widget, "configure-event", G_CALLBACK(on_configure), &window);
        g_signal_connect(widget, "map-event", G_CALLBACK(on_map), &window);
        g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete), &window);
        g_signal_connect(widget, "focus-in-event", G_CALLBACK(on_focus_in), &window);
        g_signal_connect(widget, "key-press-event", G_CALLBACK(on_key), &window);
        g_signal_connect(widget, "key-release-event", G_CALLBACK(on_key), &window);
        GdkScreen* screen = gdk_screen_get_default();
        for (const char* signal : {"size-changed", "monitors-changed"})
            window.m_screen_handlers.push_back(g_signal_connect(screen, signal, G_CALLBACK(on_monitors_changed), &window));
    }

    static void Disconnect(TopLevel& window)
    {
        // A headless window never connected, so its list is empty and no screen is looked up.
        if (window.m_screen_handlers.empty())
            return;
        GdkScreen* screen = gdk_screen_get_default();
        for (const unsigned long handler : window.m_screen_handlers)
            g_signal_handler_disconnect(screen, handler);
        // Clearing makes the destructor's call after WindowGone do nothing.
        window.m_screen_handlers.clear();
    }

private:

    static WPARAM size_kind(const TopLevel& window)
    {
        // Minimised wins over maximised: a maximised window that is iconified reports
        // SIZE_MINIMIZED.
        return window.m_iconic ? SIZE_MINIMIZED : window.m_zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED;
    }

    static void on_size_allocate(GtkWidget*, GdkRectangle* allocation, TopLevel* window)
    {
        guarded(L"ui::TopLevel::size", [&] {
            // GTK gives only a size here and the stored left and top stay. A 640x480 allocation on
            // a window stored at (100, 50) yields (100, 50, 740, 530).
            const Rect old = WindowAccess::StoredRect(*window);
            const Rect rect{old.left, old.top, old.left + allocation->width, old.top + allocation->height};
            WindowAccess::MoveTo(*window, rect, size_kind(*window));
        });
    }

    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, TopLevel* window)
    {
        guarded(L"ui::TopLevel::state", [&] {
            // Both flags take the new state before WM_SIZE goes out, so handlers reading IsZoomed
            // or IsIconic see the state being reported.
            window->m_zoomed = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
            window->m_iconic = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
            // The rect is unchanged, so MoveTo sends WM_SIZE only if the size kind changed.
            WindowAccess::MoveTo(*window, WindowAccess::StoredRect(*window), size_kind(*window));
        });
        return FALSE;
    }

    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, TopLevel* window)
    {
        // A move can carry the window near another monitor, whose work area feeds the limits;
        // UpdateSizeLimits touches GTK only when the limits differ.
        guarded(L"ui::TopLevel::configure", [&] { window->UpdateSizeLimits(); });
        return FALSE;
    }

    // The window manager puts a window into a frame of its own when it maps it, at the place
    // asked for; on a busy machine it may not tell the window so, and GDK keeps the place the
    // window had before, such as (0, 0). GTK finds the window under a drop by that place, so
    // every drop would be refused until the window moved. And a dialog that maps while the
    // window manager is busy may be placed by its own rules (at the screen's top left) instead
    // of at the place asked for. A window whose place is not the one it asked for asks for it
    // once more when first mapped: the window manager's answer puts it there and tells GDK.
    static gboolean on_map(GtkWidget* widget, GdkEvent*, TopLevel* window)
    {
        guarded(L"ui::TopLevel::map", [&] {
            GdkWindow* gdk_window = gtk_widget_get_window(widget);
            // std::exchange marks the window mapped and returns whether it already was, so only
            // the first map is checked.
            const bool first = !std::exchange(window->m_mapped_before, true);
            // A maximised or minimised window has no restored place to insist on.
            if (!first || !gdk_window || window->m_zoomed || window->m_iconic)
                return;
            // A decorated window's place is that of the window manager's frame around it.
            int x = 0, y = 0;
            if (gtk_window_get_decorated(GTK_WINDOW(widget)))
                gdk_window_get_root_origin(gdk_window, &x, &y);
            else
                gdk_window_get_position(gdk_window, &x, &y);
            // m_restored holds the place given to CreateTopLevel or to the last SetWindowPos while
            // restored.
            const Rect& asked = window->m_restored;
            if (x != asked.left || y != asked.top)
                gdk_window_move(gdk_window, asked.left, asked.top);
        });
        return FALSE;
    }

    static void on_monitors_changed(GdkScreen*, TopLevel* window)
    {
        guarded(L"ui::TopLevel::monitors", [&] {
            window->UpdateSizeLimits();
            // The limits are refreshed first so WM_DISPLAYCHANGE handlers see the new ones; the
            // virtual screen's extent travels packed as a size parameter.
            const Point extent = VirtualScreenExtent();
            window->SendMessage(WM_DISPLAYCHANGE, 0, MakeSizeParam(extent.x, extent.y));
        });
    }

    static gboolean on_delete(GtkWidget*, GdkEvent*, TopLevel* window)
    {
        // The close button becomes SC_CLOSE, whose default sends WM_CLOSE, which destroys the
        // window. Returning TRUE keeps GTK from destroying the widget itself, so a handler that
        // swallows SC_CLOSE or WM_CLOSE keeps the window open.
        guarded(L"ui::TopLevel::close", [&] { window->SendMessage(WM_SYSCOMMAND, SC_CLOSE); });
        return TRUE;
    }

    static gboolean on_focus_in(GtkWidget*, GdkEventFocus*, TopLevel* window)
    {
        guarded(L"ui::TopLevel::focus", [&] {
            // If focus already lies inside this window, only WM_SETFOCUS is sent to the top level
            // again; otherwise DeliverFocus is called for the top level itself.
            Window* focused = FocusedWindow();
            if (!focused || &focused->GetTopLevel() != window)
                DeliverFocus(*window, true);
            else
                window->SendMessage(WM_SETFOCUS);
        });
        return FALSE;
    }

    static gboolean on_key(GtkWidget*, GdkEventKey* event, TopLevel* window)
    {
        guarded(L"ui::TopLevel::key", [&] {
            Window* focused = FocusedWindow();
            // Keys go to the focused window when it belongs to this top level, else to the top
            // level itself.
            Window& target = focused && &focused->GetTopLevel() == window ? *focused : *window;
            const bool down = event->type == GDK_KEY_PRESS;
            // With Ctrl or Alt held no character goes along, so shortcuts type no text;
            // gdk_keyval_to_unicode gives 0 for keys without a character.
            const bool command = event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK);
            const char32_t text = command ? 0 : gdk_keyval_to_unicode(event->keyval);
            DeliverKey(target, VirtualKeyFromKeyval(event->keyval), text, down);
        });
        // TRUE stops GTK's default key handling, so keys reach the program only through
        // DeliverKey.
        return TRUE;
    }
};

bool TopLevel::CreateTopLevel(bool decorated, Window* owner, Rect rect)
{
    GtkWidget* widget = nullptr;
    // On the headless backend there is no widget, and the window exists only as the state set
    // below.
    if (UsesGtk()) {
        widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        GtkWindow* window = GTK_WINDOW(widget);
        gtk_window_set_decorated(window, decorated);
        if (owner && owner->GetTopLevel().widget())
            gtk_window_set_transient_for(window, GTK_WINDOW(owner->GetTopLevel().widget()));
        // Place and size are only requests; the size the window gets arrives later through
        // size-allocate.
        gtk_window_move(window, rect.left, rect.top);
        gtk_window_set_default_size(window, rect.width(), rect.height());
        TopLevelEvents::Connect(*this, widget);
    }
    // The flags are reset before CreateWith because WM_CREATE and the first WM_SIZE may already
    // query IsZoomed and IsIconic.
    m_zoomed = m_iconic = false;
    m_limits_applied = false;
    m_mapped_before = false;
    m_restored = rect;
    if (!CreateWith(widget, nullptr, rect))
        return false;
    // The limits are asked for only after WM_CREATE has run. A handler that destroyed the window
    // during creation makes this return false.
    UpdateSizeLimits();
    return IsWindow();
}

TopLevel::~TopLevel()
{
    TopLevelEvents::Disconnect(*this);
}

// Screen signals are dropped as soon as the window is destroyed, because the TopLevel object can
// outlive its window and would otherwise keep receiving them.
void TopLevel::WindowGone()
{
    TopLevelEvents::Disconnect(*this);
}

void TopLevel::SetWindowPos(Rect rect)
{
    if (!IsWindow())
        return;
    if (GtkWidget* widget = this->widget()) {
        gtk_window_move(GTK_WINDOW(widget), rect.left, rect.top);
        // Sizes below 1 are sent to GTK as 1, while m_rect keeps the rect as given.
        gtk_window_resize(GTK_WINDOW(widget), std::max(1, rect.width()), std::max(1, rect.height()));
    }
    // Moves while maximised or minimised leave m_restored, the place to return to, as it was.
    if (!m_zoomed && !m_iconic)
        m_restored = rect;
    // WM_SIZE goes out now from the requested rect, without waiting for GTK's allocation.
    MoveTo(rect, SizeKind());
}

void TopLevel::UpdateSizeLimits()
{
    if (!IsWindow())
        return;
    const Rect work = WorkArea();
    const Point extent = VirtualScreenExtent();
    // These are the defaults that the handler may change: a maximised window fills the work area,
    // and a drag ranges from 1 pixel to the virtual screen's extent.
    MINMAXINFO info{};
    info.ptMaxSize = {work.width(), work.height()};
    info.ptMaxPosition = {0, 0};
    info.ptMinTrackSize = {1, 1};
    info.ptMaxTrackSize = {std::max(1, extent.x), std::max(1, extent.y)};
    SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // This runs on every configure-event, so unchanged limits skip GTK. m_limits_applied forces
    // the first application.
    if (m_limits_applied && info.ptMinTrackSize == m_min_track && info.ptMaxTrackSize == m_max_track)
        return;
    m_limits_applied = true;
    m_min_track = info.ptMinTrackSize;
    m_max_track = info.ptMaxTrackSize;
    if (GtkWidget* widget = this->widget()) {
        GdkGeometry geometry{};
        geometry.min_width = std::max(1, m_min_track.x);
        geometry.min_height = std::max(1, m_min_track.y);
        // A min below 1 becomes 1, and a max below the min is raised to it, so GTK never gets a
        // max smaller than the min.
        geometry.max_width = std::max(geometry.min_width, m_max_track.x);
        geometry.max_height = std::max(geometry.min_height, m_max_track.y);
        gtk_window_set_geometry_hints(GTK_WINDOW(widget), nullptr, &geometry,
                                      static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    }
}

Rect TopLevel::MaximizedRect() const
{
    const Rect work = WorkAreaNear(m_restored);
    // A max track of 0 or less means no limit, and m_max_track starts at {0, 0}. With a 1920x1040
    // work area and a max track of 1200x800, the result is 1200x800 at the work area's top left.
    const int width = m_max_track.x > 0 ? std::min(work.width(), m_max_track.x) : work.width();
    const int height = m_max_track.y > 0 ? std::min(work.height(), m_max_track.y) : work.height();
    return {work.left, work.top, work.left + width, work.top + height};
}

void TopLevel::Maximize()
{
    // With GTK the window manager maximises, and the window-state event then updates the flags and
    // sends WM_SIZE.
    if (GtkWidget* widget = this->widget()) {
        gtk_window_maximize(GTK_WINDOW(widget));
        return;
    }
    // On the headless backend, maximising a window that is already maximised and not minimised
    // changes nothing.
    if (m_zoomed && !m_iconic)
        return;
    // Only a window that was not maximised records its place; a minimised maximised window keeps
    // the place it had before maximising.
    if (!m_zoomed)
        m_restored = GetWindowRect();
    m_zoomed = true;
    m_iconic = false;
    MoveTo(MaximizedRect(), SIZE_MAXIMIZED);
}

void TopLevel::Minimize()
{
    if (GtkWidget* widget = this->widget()) {
        gtk_window_iconify(GTK_WINDOW(widget));
        return;
    }
    // The rect stays and only the size kind changes, so WM_SIZE reports SIZE_MINIMIZED.
    m_iconic = true;
    MoveTo(GetWindowRect(), SIZE_MINIMIZED);
}

void TopLevel::Restore()
{
    if (GtkWidget* widget = this->widget()) {
        // A minimised window is only de-iconified; unmaximising a maximised one takes a further
        // Restore, as in the headless branch.
        if (m_iconic)
            gtk_window_deiconify(GTK_WINDOW(widget));
        else
            gtk_window_unmaximize(GTK_WINDOW(widget));
        return;
    }
    if (m_iconic) {
        m_iconic = false;
        // Leaving the minimised state returns to the state before it, so a maximised window comes
        // back maximised.
        MoveTo(m_zoomed ? MaximizedRect() : m_restored, m_zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED);
    } else if (m_zoomed) {
        m_zoomed = false;
        MoveTo(m_restored, SIZE_RESTORED);
    }
}

void TopLevel::BeginDrag(WPARAM command, Point screen)
{
    GtkWidget* widget = this->widget();
    if (!widget)
        return;
    const guint32 time = gtk_get_current_event_time();
    // For SC_SIZE the low four bits carry the side, so masking them off tells a move from a
    // resize; button 1 is the primary button.
    if ((command & 0xFFF0) == SC_MOVE) {
        gtk_window_begin_move_drag(GTK_WINDOW(widget), 1, screen.x, screen.y, time);
        return;
    }
    // The table is indexed by side - 1 in the order that WM_NCLBUTTONDOWN adds to SC_SIZE counting
    // from HTLEFT, so side 1 is west and side 8 is south-east.
    static const GdkWindowEdge edges[] = {GDK_WINDOW_EDGE_WEST,      GDK_WINDOW_EDGE_EAST,       GDK_WINDOW_EDGE_NORTH,
                                          GDK_WINDOW_EDGE_NORTH_WEST, GDK_WINDOW_EDGE_NORTH_EAST, GDK_WINDOW_EDGE_SOUTH,
                                          GDK_WINDOW_EDGE_SOUTH_WEST, GDK_WINDOW_EDGE_SOUTH_EAST};
    const WPARAM side = command & 0xF;
    // Sides outside 1 to 8, such as a plain SC_SIZE, start no drag.
    if (side >= 1 && side <= 8)
        gtk_window_begin_resize_drag(GTK_WINDOW(widget), edges[side - 1], 1, screen.x, screen.y, time);
}

LRESULT TopLevel::DefWindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_SYSCOMMAND:
        // Other system commands are swallowed and return 0.
        switch (wparam & 0xFFF0) {
        case SC_SIZE:
        case SC_MOVE:
            BeginDrag(wparam, PointFromParam(lparam));
            break;
        case SC_MINIMIZE:
            Minimize();
            break;
        case SC_MAXIMIZE:
            Maximize();
            break;
        case SC_RESTORE:
            Restore();
            break;
        case SC_CLOSE:
            SendMessage(WM_CLOSE);
            break;
        }
        return 0;
    case WM_NCLBUTTONDOWN: {
        const auto hit = static_cast<LRESULT>(wparam);
        // While the window is maximised, presses on the caption or a border start no drag.
        if (m_zoomed)
            return 0;
        if (hit == HTCAPTION)
            SendMessage(WM_SYSCOMMAND, SC_MOVE, lparam);
        else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)
            SendMessage(WM_SYSCOMMAND, SC_SIZE + static_cast<WPARAM>(hit - HTLEFT + 1), lparam);
        return 0;
    }
    case WM_NCLBUTTONDBLCLK:
        if (static_cast<LRESULT>(wparam) == HTCAPTION)
            SendMessage(WM_SYSCOMMAND, m_zoomed ? SC_RESTORE : SC_MAXIMIZE, lparam);
        return 0;
    default:
        return Window::DefWindowProc(message, wparam, lparam);
    }
}

}  // namespace ui
