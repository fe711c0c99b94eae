#pragma once
// Message codes, parameter types and answers of the window layer. The codes keep the values
// that the program's window code is written against, so its tables read unchanged.

#include <cstdint>

namespace ui {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Window messages. Where a parameter carries a point it is packed by MakePointParam.
inline constexpr unsigned WM_CREATE = 0x0001;
inline constexpr unsigned WM_DESTROY = 0x0002;
inline constexpr unsigned WM_SIZE = 0x0005;          // wParam SIZE_*, lParam width and height
inline constexpr unsigned WM_SETFOCUS = 0x0007;
inline constexpr unsigned WM_KILLFOCUS = 0x0008;
inline constexpr unsigned WM_PAINT = 0x000F;         // wParam: the cairo_t* to paint with
inline constexpr unsigned WM_CLOSE = 0x0010;
inline constexpr unsigned WM_ERASEBKGND = 0x0014;    // wParam: the cairo_t*; non-zero: erased
inline constexpr unsigned WM_SETCURSOR = 0x0020;     // wParam Window* under the pointer, lParam hit code and message
inline constexpr unsigned WM_GETMINMAXINFO = 0x0024; // lParam: MINMAXINFO*
inline constexpr unsigned WM_DISPLAYCHANGE = 0x007E; // to top-level windows: the monitors changed; lParam the screen's extent
inline constexpr unsigned WM_NCHITTEST = 0x0084;     // lParam: screen point; answers HT*
inline constexpr unsigned WM_GETDLGCODE = 0x0087;    // wParam virtual key; answers DLGC_* for keys a dialog would take
inline constexpr unsigned WM_NCLBUTTONDOWN = 0x00A1; // wParam hit code, lParam screen point
inline constexpr unsigned WM_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr unsigned WM_KEYDOWN = 0x0100;       // wParam virtual-key code
inline constexpr unsigned WM_KEYUP = 0x0101;
inline constexpr unsigned WM_CHAR = 0x0102;          // wParam Unicode code point
inline constexpr unsigned WM_COMMAND = 0x0111;       // wParam command id (IDOK, IDCANCEL)
inline constexpr unsigned WM_SYSCOMMAND = 0x0112;    // wParam SC_*, lParam screen point
inline constexpr unsigned WM_MOUSEMOVE = 0x0200;     // wParam MK_*, lParam client point
inline constexpr unsigned WM_LBUTTONDOWN = 0x0201;
inline constexpr unsigned WM_LBUTTONUP = 0x0202;
inline constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
inline constexpr unsigned WM_RBUTTONDOWN = 0x0204;
inline constexpr unsigned WM_RBUTTONUP = 0x0205;
inline constexpr unsigned WM_MBUTTONDOWN = 0x0207;
inline constexpr unsigned WM_MBUTTONUP = 0x0208;
inline constexpr unsigned WM_MOUSEWHEEL = 0x020A;    // wParam: delta (multiples of 120) << 16 | MK_*, lParam client point
inline constexpr unsigned WM_DROPFILES = 0x0233;     // wParam: const std::vector<std::wstring>* of local paths
inline constexpr unsigned WM_MOUSELEAVE = 0x02A3;
inline constexpr unsigned WM_USER = 0x0400;

inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;

// System commands (WM_SYSCOMMAND); SC_SIZE is followed by the side, 1 to 8, in its low bits.
inline constexpr WPARAM SC_SIZE = 0xF000;
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_RESTORE = 0xF120;

// Hit-test answers.
inline constexpr LRESULT HTTRANSPARENT = -1;
inline constexpr LRESULT HTNOWHERE = 0;
inline constexpr LRESULT HTCLIENT = 1;
inline constexpr LRESULT HTCAPTION = 2;
inline constexpr LRESULT HTLEFT = 10;
inline constexpr LRESULT HTRIGHT = 11;
inline constexpr LRESULT HTTOP = 12;
inline constexpr LRESULT HTTOPLEFT = 13;
inline constexpr LRESULT HTTOPRIGHT = 14;
inline constexpr LRESULT HTBOTTOM = 15;
inline constexpr LRESULT HTBOTTOMLEFT = 16;
inline constexpr LRESULT HTBOTTOMRIGHT = 17;

// Mouse and modifier state in the wParam of mouse messages.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

// Dialog results and message-box types.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_OKCANCEL = 0x01;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;

// Answers to WM_GETDLGCODE: the window takes the key itself.
inline constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;

// Show commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// Left and top inside, right and bottom outside.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool operator==(const Rect&) const = default;
};

struct MINMAXINFO {
    Point ptReserved;
    Point ptMaxSize;       // size of the maximised window
    Point ptMaxPosition;   // position of the maximised window
    Point ptMinTrackSize;  // smallest size a drag can give
    Point ptMaxTrackSize;  // largest size a drag can give
};

// Points travel in the lParam as two signed 16-bit halves, x low, y high.
inline LPARAM MakePointParam(Point p)
{
    return static_cast<LPARAM>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.y)) << 16) |
                               static_cast<std::uint16_t>(p.x));
}

inline Point PointFromParam(LPARAM value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<std::int16_t>(bits & 0xFFFF), static_cast<std::int16_t>(bits >> 16)};
}

inline LPARAM MakeSizeParam(int width, int height)
{
    return MakePointParam({width, height});
}

}  // namespace ui
