/*
 * Routes pointer, key, focus and drop input to windows as messages, with file-scope WindowRefs for
 * the focused window, the window that got the last client press (the capture), the hovered window
 * and the last left press. A press hit-tests, sets the capture on HTCLIENT and tells single from
 * double clicks; moves and the release go to the captured window until the release clears it.
 * Hover and focus changes send WM_MOUSELEAVE, WM_KILLFOCUS and WM_SETFOCUS to the window losing
 * them.
 */
#include "platform/ui/input.h"

#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"
#include "platform/ui/uri_list.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_ref.h"

#include <gtk/gtk.h>

#include <cstdlib>

namespace ui {
namespace {

// Each is read through get() and checked for null before use.
WindowRef focused;
WindowRef captured;
WindowRef hovered;  // the window whose client area the pointer was last over

// Filled only by left presses, through is_second_press.
struct LastPress {
    WindowRef window;
    LRESULT hit = HTNOWHERE;
    std::uint32_t time_ms = 0;
    Point screen;
} last_press;

// A disabled window, or one inside a disabled window, takes no input.
bool takes_input(Window& window)
{
    // A disabled ancestor blocks all its descendants; an enabled but destroyed window fails on
    // IsWindow.
    for (Window* w = &window; w; w = w->GetParent()) {
        if (!w->IsWindowEnabled())
            return false;
    }
    return window.IsWindow();
}

struct Hit {
    Window* window;
    LRESULT code;
};

Hit hit_test(Window& window, Point screen)
{
    Window* target = &window;
    LRESULT code = target->SendMessage(WM_NCHITTEST, 0, MakePointParam(screen));
    // A top window that still answers HTTRANSPARENT gets HTNOWHERE, so it receives only non-client
    // left presses.
    while (code == HTTRANSPARENT && target->GetParent()) {
        target = target->GetParent();
        code = target->SendMessage(WM_NCHITTEST, 0, MakePointParam(screen));
    }
    return {target, code == HTTRANSPARENT ? HTNOWHERE : code};
}

int double_click_time()
{
    // The 400 ms and 5 pixel fallbacks apply without GTK, as in headless tests.
    int time = 400;
    if (UsesGtk())
        g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &time, nullptr);
    return time;
}

int double_click_distance()
{
    int distance = 5;
    if (UsesGtk())
        g_object_get(gtk_settings_get_default(), "gtk-double-click-distance", &distance, nullptr);
    return distance;
}

bool is_second_press(Window* window, LRESULT hit, std::uint32_t time_ms, Point screen)
{
    // The unsigned difference survives a wrap of the millisecond clock, while an earlier time
    // gives a huge value and no pair. Distance is checked per axis: an offset of (5, 5) pairs, (6,
    // 0) does not.
    const bool second = last_press.window.get() == window && last_press.hit == hit &&
                        time_ms - last_press.time_ms <= static_cast<std::uint32_t>(double_click_time()) &&
                        std::abs(screen.x - last_press.screen.x) <= double_click_distance() &&
                        std::abs(screen.y - last_press.screen.y) <= double_click_distance();
    // A third press starts a new pair.
    last_press = second ? LastPress{} : LastPress{WindowRef(window), hit, time_ms, screen};
    return second;
}

unsigned down_message(MouseButton button)
{
    return button == MouseButton::left ? WM_LBUTTONDOWN : button == MouseButton::right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
}

unsigned up_message(MouseButton button)
{
    return button == MouseButton::left ? WM_LBUTTONUP : button == MouseButton::right ? WM_RBUTTONUP : WM_MBUTTONUP;
}

// The pointer is now over `window`'s client area, or over none (nullptr): the window it was
// over before gets WM_MOUSELEAVE, also when it moved onto a part that a parent handles (the
// caption and borders of a frameless frame).
void track_hover(Window* window)
{
    Window* previous = hovered.get();
    // Updated before WM_MOUSELEAVE, so its handler already sees the new hovered window.
    hovered = WindowRef(window);
    // Moves within one window send nothing; passing nullptr sends the leave to the previous
    // window.
    if (previous && previous != window)
        previous->SendMessage(WM_MOUSELEAVE);
}

}  // namespace

void DeliverMouseMove(Window& window, Point client, WPARAM keys)
{
    if (!takes_input(window))
        return;
    const Point screen = window.ClientToScreen(client);
    // While captured there is no hit test, cursor message or hover change: the captured window
    // gets every move, even outside it, in its own client coordinates.
    if (Window* target = captured.get()) {
        target->SendMessage(WM_MOUSEMOVE, keys, MakePointParam(target->ScreenToClient(screen)));
        return;
    }
    const Hit hit = hit_test(window, screen);
    if (!hit.window->IsWindow())
        return;
    track_hover(hit.code == HTCLIENT ? hit.window : nullptr);
    // Low word the hit code, high word WM_MOUSEMOVE; non-client hits get only this message, which
    // lets a frame border pick a resize shape.
    const LPARAM cursor_param = static_cast<LPARAM>((WM_MOUSEMOVE << 16) | (static_cast<std::uint16_t>(hit.code)));
    hit.window->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(hit.window), cursor_param);
    if (hit.code == HTCLIENT)
        hit.window->SendMessage(WM_MOUSEMOVE, keys, MakePointParam(hit.window->ScreenToClient(screen)));
}

void DeliverMouseDown(Window& window, MouseButton button, Point client, WPARAM keys, std::uint32_t time_ms)
{
    if (!takes_input(window))
        return;
    const Point screen = window.ClientToScreen(client);
    const Hit hit = hit_test(window, screen);
    if (!hit.window->IsWindow())
        return;
    // Right and middle presses never pair and leave last_press as it is.
    const bool second = button == MouseButton::left && is_second_press(hit.window, hit.code, time_ms, screen);
    if (hit.code == HTCLIENT) {
        // Only client presses capture; non-client right and middle presses are dropped.
        captured = WindowRef(hit.window);
        const unsigned message = second ? WM_LBUTTONDBLCLK : down_message(button);
        hit.window->SendMessage(message, keys, MakePointParam(hit.window->ScreenToClient(screen)));
    } else if (button == MouseButton::left) {
        hit.window->SendMessage(second ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit.code),
                                MakePointParam(screen));
    }
}

void DeliverMouseUp(Window& window, MouseButton button, Point client, WPARAM keys)
{
    const Point screen = window.ClientToScreen(client);
    Window* target = captured.get();
    // Cleared before the up message, so its handler sees no capture; a target disabled during the
    // drag still gets its release.
    captured = WindowRef();
    if (!target) {
        if (!takes_input(window))
            return;
        const Hit hit = hit_test(window, screen);
        if (hit.code != HTCLIENT)
            return;
        target = hit.window;
    }
    target->SendMessage(up_message(button), keys, MakePointParam(target->ScreenToClient(screen)));
}

void DeliverMouseLeave(Window& window)
{
    if (hovered.get() == &window)
        hovered = WindowRef();
    // A pointer leaving during a drag sends no WM_MOUSELEAVE.
    if (takes_input(window) && !captured.get())
        window.SendMessage(WM_MOUSELEAVE);
}

void DeliverWheel(Window& window, Point client, int delta, WPARAM keys)
{
    if (!takes_input(window))
        return;
    // The delta fills the high word as 16 bits, so -120 becomes 0xFF88; the point stays in client
    // coordinates.
    const WPARAM packed = (static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16) | (keys & 0xFFFF);
    window.SendMessage(WM_MOUSEWHEEL, packed, MakePointParam(client));
}

void DeliverKey(Window& window, unsigned virtual_key, char32_t text, bool down)
{
    if (!takes_input(window))
        return;
    if (down && virtual_key == VK_ESCAPE) {
        auto* dialog = dynamic_cast<Dialog*>(&window.GetTopLevel());
        // Only the press is diverted; the matching release still reaches the window as WM_KEYUP.
        if (dialog && !(window.SendMessage(WM_GETDLGCODE, virtual_key) & DLGC_WANTMESSAGE)) {
            dialog->SendMessage(WM_COMMAND, IDCANCEL);
            return;
        }
    }
    // The WM_KEYDOWN handler may destroy the window, so WM_CHAR goes only to a window still alive.
    const WindowRef keep(&window);
    window.SendMessage(down ? WM_KEYDOWN : WM_KEYUP, virtual_key);
    if (down && text && keep.get())
        window.SendMessage(WM_CHAR, text);
}

void DeliverFocus(Window& window, bool gained)
{
    // The previous window gets WM_KILLFOCUS before the new one gets WM_SETFOCUS. A loss counts
    // only for the window recorded as focused, so a late focus-out is ignored.
    if (gained) {
        Window* previous = focused.get();
        if (previous == &window)
            return;
        focused = WindowRef(&window);
        if (previous)
            previous->SendMessage(WM_KILLFOCUS);
        window.SendMessage(WM_SETFOCUS);
    } else if (focused.get() == &window) {
        focused = WindowRef();
        window.SendMessage(WM_KILLFOCUS);
    }
}

bool DeliverUriList(Window& window, std::string_view uri_list)
{
    // The first window up the parent chain that accepts files is the target, and input rules are
    // checked on it.
    Window* target = &window;
    while (target && !target->AcceptsFiles())
        target = target->GetParent();
    if (!target || !takes_input(*target))
        return false;
    const std::vector<std::wstring> paths = LocalPathsFromUriList(uri_list);
    if (paths.empty())
        return false;
    // The wparam points at a local vector, valid only during this call.
    target->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&paths));
    return true;
}

Window* FocusedWindow()
{
    return focused.get();
}

bool Window::HasFocus() const
{
    return focused.get() == this;
}

}  // namespace ui
