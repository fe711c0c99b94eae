#include "recording_windows.h"

#include <algorithm>
#include <cstdio>

std::vector<std::string> codes(const MessageLog& log, std::vector<unsigned> skip)
{
    std::vector<std::string> result;
    for (const Received& r : log) {
        if (std::find(skip.begin(), skip.end(), r.message) != skip.end())
            continue;
        char code[16];
        std::snprintf(code, sizeof code, "%04x", r.message);
        result.push_back(r.window + ":" + code);
    }
    return result;
}

ui::LRESULT frame_hit(const ui::Window& frame, ui::LPARAM point, int border, int caption)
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

ui::LRESULT view_hit(const ui::Window& view, ui::LPARAM point, int border, int caption)
{
    const ui::Point p = view.ScreenToClient(ui::PointFromParam(point));
    const ui::Rect r = view.GetClientRect();
    const ui::Rect body{border, caption, r.width() - border, r.height() - border};
    return body.contains(p) ? ui::HTCLIENT : ui::HTTRANSPARENT;
}
