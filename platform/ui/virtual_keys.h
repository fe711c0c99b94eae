#pragma once
// Virtual-key codes of WM_KEYDOWN and WM_KEYUP: letters and digits are their upper-case ASCII
// codes, the rest as below.

namespace ui {

inline constexpr unsigned VK_BACK = 0x08;
inline constexpr unsigned VK_TAB = 0x09;
inline constexpr unsigned VK_RETURN = 0x0D;
inline constexpr unsigned VK_SHIFT = 0x10;
inline constexpr unsigned VK_CONTROL = 0x11;
inline constexpr unsigned VK_MENU = 0x12;
inline constexpr unsigned VK_ESCAPE = 0x1B;
inline constexpr unsigned VK_SPACE = 0x20;
inline constexpr unsigned VK_PRIOR = 0x21;
inline constexpr unsigned VK_NEXT = 0x22;
inline constexpr unsigned VK_END = 0x23;
inline constexpr unsigned VK_HOME = 0x24;
inline constexpr unsigned VK_LEFT = 0x25;
inline constexpr unsigned VK_UP = 0x26;
inline constexpr unsigned VK_RIGHT = 0x27;
inline constexpr unsigned VK_DOWN = 0x28;
inline constexpr unsigned VK_INSERT = 0x2D;
inline constexpr unsigned VK_DELETE = 0x2E;
inline constexpr unsigned VK_NUMPAD0 = 0x60;
inline constexpr unsigned VK_DECIMAL = 0x6E;
inline constexpr unsigned VK_F1 = 0x70;
inline constexpr unsigned VK_OEM_PERIOD = 0xBE;
inline constexpr unsigned VK_OEM_MINUS = 0xBD;
inline constexpr unsigned VK_OEM_COMMA = 0xBC;
inline constexpr unsigned VK_OEM_PLUS = 0xBB;

// The code for a GDK key value; 0 for a key without one.
unsigned VirtualKeyFromKeyval(unsigned keyval);

}  // namespace ui
