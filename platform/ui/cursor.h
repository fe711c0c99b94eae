#pragma once
// Pointer shapes. SetCursor changes the shape over the window that last got pointer input,
// as a WM_SETCURSOR handler expects.

namespace ui {

enum class Cursor { arrow, hand, ibeam, wait, size_we, size_ns, size_nwse, size_nesw, size_all };

void SetCursor(Cursor cursor);
Cursor CurrentCursor();

}  // namespace ui
