/*
 * A Watcher owns a private X connection and a thread that reads its events. It asks the root for
 * SubstructureNotify to learn of new top-level windows, then each window for StructureNotify and
 * PropertyChange. It turns maps, unmaps, destructions and title changes into WindowEvents appended
 * to a log. The per-window map is touched only by that thread, while the log is shared under a
 * mutex and WindowLog's methods read copies of it. A caller notes size() before an action and then
 * waits from that position.
 */
#include "support/desktop/window_log.h"

#include "support/eventually.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Windows go away between an event and the questions asked about them; that is no error here.
int ignore_x_error(Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

struct WindowLog::Watcher {
    Watcher()
    {
        // Pictures of the screen are taken on other threads, each on a connection of its own.
        XInitThreads();
        XSetErrorHandler(ignore_x_error);
        display = XOpenDisplay(nullptr);
        if (!display)
            return;
        net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
        net_wm_pid = XInternAtom(display, "_NET_WM_PID", False);
        net_wm_window_type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
        utf8_string = XInternAtom(display, "UTF8_STRING", False);
        // SubstructureNotify on the root reports the creation, mapping, unmapping and destruction
        // of its children.
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        // The sync makes the selection take effect before the thread starts, so windows made right
        // after construction are seen.
        XSync(display, False);
        thread = std::thread([this] { run(); });
    }

    ~Watcher()
    {
        // The thread notices stop within about 20 ms, since it never blocks longer than one poll.
        stop = true;
        if (thread.joinable())
            thread.join();
        if (display)
            XCloseDisplay(display);
    }

    void run()
    {
        while (!stop) {
            // XPending flushes and reads what has arrived. With nothing queued, the thread waits
            // at most 20 ms on the socket and checks stop again, rather than blocking in
            // XNextEvent.
            if (!XPending(display)) {
                pollfd readable{ConnectionNumber(display), POLLIN, 0};
                poll(&readable, 1, 20);
                continue;
            }
            XEvent event;
            XNextEvent(display, &event);
            handle(event);
        }
    }

    void handle(const XEvent& event)
    {
        switch (event.type) {
        case CreateNotify:
            // A new top-level window: its own structure and property changes are watched. On a
            // busy machine it may be mapped already by then.
            if (event.xcreatewindow.parent == DefaultRootWindow(display)) {
                const Window window = event.xcreatewindow.window;
                // The window's own events only start now, so a map that came earlier is caught by
                // the attribute check below.
                XSelectInput(display, window, StructureNotifyMask | PropertyChangeMask);
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsUnmapped &&
                    !windows[window].mapped)
                    record(WindowEvent::mapped, window);
            }
            break;
        // A window mapped on the root itself (a menu, or one mapped before its watch began) is
        // told both to the root and to itself; the mapped state keeps it to one event.
        case MapNotify:
            // windows[] adds an unknown window with mapped false, so the first MapNotify of any
            // window is recorded and a repeat is not.
            if (!windows[event.xmap.window].mapped)
                record(WindowEvent::mapped, event.xmap.window);
            break;
        case UnmapNotify:
            // Only a window known as mapped gives an unmapped event.
            if (windows[event.xunmap.window].mapped)
                record(WindowEvent::unmapped, event.xunmap.window);
            break;
        case DestroyNotify:
            // count() adds no entry, so the destruction of a window never seen is not logged.
            if (windows.count(event.xdestroywindow.window))
                record(WindowEvent::destroyed, event.xdestroywindow.window);
            break;
        case PropertyNotify:
            if (event.xproperty.atom == net_wm_name || event.xproperty.atom == XA_WM_NAME)
                record(WindowEvent::titled, event.xproperty.window);
            break;
        default:
            break;
        }
    }

    void record(WindowEvent::Kind kind, Window window)
    {
        WindowEvent event{kind, window, 0, {}, {}, std::chrono::steady_clock::now()};
        Known& known = windows[window];
        if (kind == WindowEvent::mapped || kind == WindowEvent::unmapped)
            known.mapped = kind == WindowEvent::mapped;
        // A destroyed window can no longer be asked, so its last known pid, title and type go into
        // the event and its entry is dropped.
        if (kind == WindowEvent::destroyed) {
            event.pid = known.pid;
            event.title = known.title;
            event.type = known.type;
            windows.erase(window);
        } else {
            known.pid = read_pid(window);
            known.type = read_type(window);
            event.pid = known.pid;
            event.type = known.type;
            std::string title = read_title(window);
            // A title notification that leaves the text unchanged, for example when both title
            // properties are set to the same text, gives no event.
            if (kind == WindowEvent::titled && title == known.title)
                return;
            known.title = title;
            event.title = std::move(title);
        }
        // Only the log is locked, since windows belongs to this thread alone.
        const std::lock_guard lock(mutex);
        log.push_back(std::move(event));
    }

    std::string read_property(Window window, Atom property, Atom type)
    {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        std::string text;
        // Reads up to 1024 4-byte units. A property of another type, or a missing one, gives an
        // empty string.
        if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actual, &format, &count, &left, &data) ==
                Success &&
            data && actual == type)
            // Xlib hands 32-bit items out as longs.
            text.assign(reinterpret_cast<const char*>(data), count * (format == 32 ? sizeof(long) : static_cast<unsigned long>(format / 8)));
        if (data)
            XFree(data);
        return text;
    }

    std::string read_title(Window window)
    {
        const std::string title = read_property(window, net_wm_name, utf8_string);
        // The UTF-8 _NET_WM_NAME comes first, then WM_NAME as STRING when it is empty.
        return title.empty() ? read_property(window, XA_WM_NAME, XA_STRING) : title;
    }

    std::string read_type(Window window)
    {
        const std::string value = read_property(window, net_wm_window_type, XA_ATOM);
        // Only the first atom of the type list is used, and an empty list gives an empty type.
        if (value.size() < sizeof(long))
            return {};
        char* name = XGetAtomName(display, static_cast<Atom>(*reinterpret_cast<const long*>(value.data())));
        std::string type = name ? name : "";
        if (name)
            XFree(name);
        const std::string prefix = "_NET_WM_WINDOW_TYPE_";
        // For example, "_NET_WM_WINDOW_TYPE_DIALOG" gives "DIALOG", and any other name is kept
        // whole.
        return type.rfind(prefix, 0) == 0 ? type.substr(prefix.size()) : type;
    }

    pid_t read_pid(Window window)
    {
        const std::string value = read_property(window, net_wm_pid, XA_CARDINAL);
        return value.size() >= sizeof(long) ? static_cast<pid_t>(*reinterpret_cast<const long*>(value.data())) : 0;
    }

    struct Known {
        pid_t pid = 0;
        std::string title;
        std::string type;
        bool mapped = false;
    };

    Display* display = nullptr;
    Atom net_wm_name = None, net_wm_pid = None, net_wm_window_type = None, utf8_string = None;
    std::atomic<bool> stop{false};
    std::thread thread;
    std::map<Window, Known> windows;   // the watching thread's own
    mutable std::mutex mutex;
    std::vector<WindowEvent> log;
};

WindowLog::WindowLog() : m_watcher(std::make_unique<Watcher>()) {}

WindowLog::~WindowLog() = default;

bool WindowLog::ready() const
{
    // Without a connection no thread was started, and the log stays empty.
    return m_watcher->display != nullptr;
}

std::vector<WindowEvent> WindowLog::events(std::size_t from) const
{
    const std::lock_guard lock(m_watcher->mutex);
    // A position at or past the end gives an empty list instead of an out-of-range iterator.
    if (from >= m_watcher->log.size())
        return {};
    // A copy is returned, so the caller uses it without holding the lock.
    return {m_watcher->log.begin() + static_cast<std::ptrdiff_t>(from), m_watcher->log.end()};
}

std::size_t WindowLog::size() const
{
    const std::lock_guard lock(m_watcher->mutex);
    return m_watcher->log.size();
}

std::optional<WindowEvent> WindowLog::wait_for(std::size_t from, const std::function<bool(const WindowEvent&)>& match) const
{
    std::optional<WindowEvent> found;
    // Each poll copies the events from `from` on and returns the first match, polling for up to a
    // minute.
    eventually([&] {
        for (const WindowEvent& event : events(from)) {
            if (match(event)) {
                found = event;
                return true;
            }
        }
        return false;
    });
    return found;
}
