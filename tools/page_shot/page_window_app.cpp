#include "page_window_app.h"

// Creates the frame centred in the work area near the screen origin, puts the page view inside it
// and gives the view focus so that keys reach the page.
bool page_window_app::InitInstance() {
    const ui::Rect work = ui::WorkAreaNear({0, 0, m_width, m_height});
    const int left = work.left + (work.width() - m_width) / 2;
    const int top = work.top + (work.height() - m_height) / 2;
    if (!m_frame.CreateFrame(m_title, {left, top, left + m_width, top + m_height})) return false;
    if (!m_view.CreateChild(m_frame)) return false;
    SetMainWindow(&m_frame);
    m_frame.ShowWindow(ui::SW_SHOW);
    m_view.SetFocus();
    return true;
}
