/*
 * Gives a window's place on the screen, the primary selection's text, a pointer that moves until a
 * condition holds, and a whole drag from a helper program. drop_from_helper ties them together: it
 * waits in the window log for the helper's window, finds that window's centre with window_area,
 * and steps the drag along with move_until. It watches the helper's output file for its begin,
 * accepted and end lines.
 */
#include "support/desktop/user_input.h"

#include "support/child_process.h"
#include "support/eventually.h"
#include "support/process.h"
#include "support/x_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <mutex>

namespace {

// A window may go between the question and the answer; that is no error here.
int ignore_x_error(Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

Area window_area(unsigned long window)
{
    // One connection for the whole run: the area is asked for in polling loops.
    static std::mutex guard;
    // XSetErrorHandler is process-wide. With it, a window gone meanwhile makes
    // XGetWindowAttributes return zero and the area come back empty, instead of Xlib's default
    // handler ending the program.
    static Display* display = [] {
        XSetErrorHandler(ignore_x_error);
        return XOpenDisplay(nullptr);
    }();
    // Keeps calls from several threads from using the one shared connection at the same time.
    const std::lock_guard lock(guard);
    XWindowAttributes attributes{};
    if (!display || !XGetWindowAttributes(display, window, &attributes))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    // The window's own (0, 0) translated to root coordinates is its top-left on the screen. Width
    // and height come from the window itself, so the frame is not counted.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

std::optional<std::string> primary_selection()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return std::nullopt;
    // A 1x1 window, never mapped, receives the converted selection: the owner stores the text in
    // the named property and sends SelectionNotify to it.
    const Window asker = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "CUT_TEST_SELECTION", False);
    XConvertSelection(display, XA_PRIMARY, utf8, property, asker, CurrentTime);
    XFlush(display);
    std::optional<std::string> text;
    bool answered = false;
    eventually(
        [&] {
            XEvent event;
            // Only the first SelectionNotify counts. A property of None means nobody owns the
            // selection or the owner refused, and the text stays empty.
            while (!answered && XCheckTypedWindowEvent(display, asker, SelectionNotify, &event)) {
                answered = true;
                if (event.xselection.property == None)
                    continue;
                Atom type = None;
                int format = 0;
                unsigned long count = 0, left = 0;
                unsigned char* data = nullptr;
                // The length is counted in 4-byte units, and the property is deleted as it is
                // read. Only 8-bit data is taken as text.
                if (XGetWindowProperty(display, asker, property, 0, 1 << 16, True, AnyPropertyType, &type, &format, &count,
                                       &left, &data) == Success &&
                    data && format == 8)
                    text.emplace(reinterpret_cast<const char*>(data), count);
                if (data)
                    XFree(data);
            }
            return answered;
        },
        std::chrono::seconds(10));
    XDestroyWindow(display, asker);
    XCloseDisplay(display);
    return text;
}

bool move_until(int x, int y, const std::function<bool()>& done)
{
    int step = 0;
    return eventually([&] {
        // ++step % 2 gives 1, 0, 1, 0, so the pointer stands at x+1 and x in turn and every poll
        // is a real move even at the same point.
        run_xdotool({"mousemove", std::to_string(x + (++step % 2)), std::to_string(y)});
        return done();
    });
}

Drop drop_from_helper(const WindowLog& windows, const std::filesystem::path& drag_helper,
                      const std::filesystem::path& item, int x, int y, const std::filesystem::path& output)
{
    // Removing the old output keeps said() from finding lines of an earlier run.
    std::filesystem::remove(output);
    // Only windows logged from now on are looked at, so an earlier helper's window does not count.
    const std::size_t from = windows.size();
    const pid_t helper = start_process({drag_helper.string(), item.string(), "40", "40"}, output);
    const auto said = [&](const std::string& line) {
        return std::filesystem::exists(output) && read_file(output).find(line + "\n") != std::string::npos;
    };
    Drop drop;
    const std::optional<WindowEvent> shown = windows.wait_for(from, [&](const WindowEvent& event) {
        return event.kind == WindowEvent::mapped && event.pid == helper && event.title == "drag-source";
    });
    if (helper > 0 && shown) {
        // The pointer moves on (by a pixel back and forth) until the drag has begun, and then
        // until the window under the point has taken it.
        const Area area = window_area(shown->window);
        run_xdotool({"mousemove", std::to_string(area.centre_x()), std::to_string(area.centre_y()), "mousedown", "1"});
        // The first move, 20 pixels off the centre, starts the drag, and the second carries it to
        // the point until the helper reports acceptance. With &&, the second is skipped when the
        // drag never began.
        drop.taken = move_until(area.centre_x() + 20, area.centre_y() + 20, [&] { return said("begin"); }) &&
                     move_until(x, y, [&] { return said("accepted"); });
        // Taken before the release, so a caller can pick out the windows that appeared after the
        // drop.
        drop.windows_at_release = windows.size();
        drop.released = std::chrono::steady_clock::now();
        run_xdotool({"mouseup", "1"});
        drop.taken = drop.taken && eventually([&] { return said("end"); });
    }
    // The helper is stopped in every case, so it has ended on return whether or not the drag
    // happened.
    stop_process(helper);
    drop.told = std::filesystem::exists(output) ? read_file(output) : "";
    return drop;
}
