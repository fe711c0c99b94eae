#pragma once
// Input as the window system reports it, in the client coordinates of the window it reached.
// GTK's events come through here; tests call these directly on the headless backend.
//
// A press asks the window for WM_NCHITTEST, and the parent where it answers HTTRANSPARENT:
// HTCLIENT gives the client message (WM_LBUTTONDOWN, or WM_LBUTTONDBLCLK for a second press
// within the double-click time), any other answer the non-client one (WM_NCLBUTTONDOWN or
// WM_NCLBUTTONDBLCLK) to the window that answered. A move does the same hit test and sends
// WM_SETCURSOR before WM_MOUSEMOVE; while a button is held, moves and the release go to the
// window that got the press. A move that leaves a window's client area, for another window or
// for a part that a parent handles, sends that window WM_MOUSELEAVE. Disabled windows get no
// input.

#include "platform/ui/window_messages.h"

#include <cstdint>
#include <string_view>

namespace ui {

class Window;

enum class MouseButton { left, right, middle };

void DeliverMouseMove(Window& window, Point client, WPARAM keys);
void DeliverMouseDown(Window& window, MouseButton button, Point client, WPARAM keys, std::uint32_t time_ms);
void DeliverMouseUp(Window& window, MouseButton button, Point client, WPARAM keys);
void DeliverMouseLeave(Window& window);
// delta: 120 a notch, positive away from the user.
void DeliverWheel(Window& window, Point client, int delta, WPARAM keys);
// Escape pressed in a dialog ends it through WM_COMMAND IDCANCEL, unless the window answers
// WM_GETDLGCODE for it with DLGC_WANTMESSAGE; any other key reaches the window as WM_KEYDOWN,
// followed by WM_CHAR when it gives text.
void DeliverKey(Window& window, unsigned virtual_key, char32_t text, bool down);
void DeliverFocus(Window& window, bool gained);
// The window that has the keyboard focus, or null.
Window* FocusedWindow();
// A text/uri-list dropped on the window: its local files go to the nearest window that accepts
// files as WM_DROPFILES. false when nothing was delivered.
bool DeliverUriList(Window& window, std::string_view uri_list);

}  // namespace ui
