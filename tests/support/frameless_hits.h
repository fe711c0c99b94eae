#pragma once
// Hit tests of a frameless frame as the program answers them: a caption strip of the given
// height and a sizing border of the given width, and a view that is transparent over both.

#include "platform/ui/window.h"

inline ui::LRESULT frame_hit(const ui::Window& frame, ui::LPARAM point, int border, int caption)
{
    const ui::Point p = frame.ScreenToClient(ui::PointFromParam(point));
    const ui::Rect r = frame.GetClientRect();
    const bool left = p.x < border, right = p.x >= r.width() - border;
    if (p.y < border)
        return left ? ui::HTTOPLEFT : right ? ui::HTTOPRIGHT : ui::HTTOP;
    if (p.y >= r.height() - border)
        return left ? ui::HTBOTTOMLEFT : right ? ui::HTBOTTOMRIGHT : ui::HTBOTTOM;
    if (p.y < caption)
        return ui::HTCAPTION;
    return left ? ui::HTLEFT : right ? ui::HTRIGHT : ui::HTCLIENT;
}

inline ui::LRESULT view_hit(const ui::Window& view, ui::LPARAM point, int border, int caption)
{
    const ui::Point p = view.ScreenToClient(ui::PointFromParam(point));
    const ui::Rect r = view.GetClientRect();
    const ui::Rect body{border, caption, r.width() - border, r.height() - border};
    return body.contains(p) ? ui::HTCLIENT : ui::HTTRANSPARENT;
}
