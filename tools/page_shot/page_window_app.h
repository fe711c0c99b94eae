#pragma once
// page_shot --window: the page in a real frameless window of the window layer, centred on
// the screen, until the window is closed.

#include <string>

#include "platform/html_window/page_window.h"
#include "platform/ui/app.h"
#include "platform/ui/frame.h"

class page_window_app : public ui::App {
public:
    // A client area of width x height; the page is loaded into page() before Run, laid out
    // at that size already.
    page_window_app(std::wstring title, int width, int height)
        : m_title(std::move(title)), m_width(width), m_height(height) {
        m_view.page().resize(width, height);
    }

    html::view& page() { return m_view.page(); }
    bool InitInstance() override;

private:
    std::wstring m_title;
    int m_width, m_height;
    ui::Frame m_frame;
    html_window::PageWindow m_view;
};
