#include "app/boxes/box_frame.h"

box_frame::box_frame(ui::Window* owner, int width, int height, std::wstring first_title)
    : ui::Dialog(owner), m_width(width), m_height(height), m_first_title(std::move(first_title))
{
}

ui::LRESULT box_frame::WindowProc(unsigned message, ui::WPARAM wparam, ui::LPARAM lparam)
{
    if (message == ui::WM_CREATE)
        return OnCreate();
    if (message == ui::WM_GETMINMAXINFO) {
        // A box keeps its size: its page is laid out for it.
        auto* limits = reinterpret_cast<ui::MINMAXINFO*>(lparam);
        limits->ptMinTrackSize = limits->ptMaxTrackSize = {m_width, m_height};
        return 0;
    }
    return ui::Dialog::WindowProc(message, wparam, lparam);
}

int box_frame::OnCreate()
{
    SetWindowPos({0, 0, m_width, m_height});
    SetWindowText(m_first_title);
    // The view's creation loads its page; DoModal centres the box over its owner afterwards.
    return View().CreateChild(*this) ? 0 : -1;
}
