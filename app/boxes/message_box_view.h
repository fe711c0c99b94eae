#pragma once
// The page of the program's message box (MESSAGEBOX): an icon, the prompt, a link "More
// information" that opens the log file, and the buttons "OK" and "Cancel" for a box with
// the lowest bit of its type set (MB_OKCANCEL), else the one button "Close". The information
// icon is shown only for MB_ICONINFORMATION without that bit; every other box shows the
// warning icon. The OK button has the focus, so Enter and Space act on it.

#include "app/page_view/layout_view.h"

#include <string>

class CMessageBoxView : public layout_view {
public:
    CMessageBoxView(std::wstring text, unsigned type);

    bool on_event(const html::element& self, html::behavior_params& params) override;

protected:
    // -1 when the page lacks the root, "msg", "ok-button" or, for a box of one button,
    // "cancel-button".
    int PreparePage() override;

private:
    std::wstring m_text;
    unsigned m_style;
};

// The prompt as the markup of the text area: its lines that are not empty, each shown as the
// characters it holds (markup escaped), joined by line breaks. UTF-8.
std::string message_markup(const std::wstring& text);
