#pragma once
// The program's message box: every message the program shows to the user, as a box of
// 450 x 230 pixels titled "Veltrano Rud" that holds the MESSAGEBOX page. DoModal answers IDOK
// for the OK (or Close) button, IDCANCEL for Cancel, Escape and the close button, -1 when the
// box could not be created.

#include "app/boxes/box_frame.h"
#include "app/boxes/message_box_view.h"

class CMessageBoxFrame : public box_frame {
public:
    CMessageBoxFrame(std::wstring prompt, unsigned type, ui::Window* owner);

private:
    layout_view& View() override { return m_view; }

    CMessageBoxView m_view;
};

// Shows the prompt in the program's message box; when the box cannot be created, in the
// system's message box with the caption instead. Answers the button chosen.
int show_message_box(ui::Window* owner, const std::wstring& prompt, const std::wstring& caption, unsigned type);
