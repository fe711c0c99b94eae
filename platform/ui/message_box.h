#pragma once
// Message boxes. MessageBox goes through the application's DoMessageBox (the program's own
// box); SystemMessageBox is the plain fallback: OK, or OK and Cancel for MB_OKCANCEL, the
// information icon for MB_ICONINFORMATION, else the warning icon. Both run modally, timers go
// on. On the headless backend SystemMessageBox only logs the text and answers IDOK for a box
// with one button, IDCANCEL for one with two.

#include <string>

namespace ui {

class Window;

int MessageBox(const std::wstring& prompt, unsigned type = 0, unsigned prompt_id = 0);
int SystemMessageBox(Window* owner, const std::wstring& text, const std::wstring& caption, unsigned type);

}  // namespace ui
