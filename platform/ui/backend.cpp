/*
 * Starts GTK on X11 and answers monitor geometry, from GDK or from a settable headless list.
 * WorkAreaNear picks the monitor at the least squared distance from a rectangle's centre.
 */
#include "platform/ui/backend.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <clocale>

namespace ui {
namespace {

bool gtk_ready = false;

std::vector<Monitor>& headless_monitors()
{
    // Area and work area are equal, so the headless default has no panels.
    static std::vector<Monitor> monitors{{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}};
    return monitors;
}

Rect to_rect(const GdkRectangle& r)
{
    // Right and bottom are exclusive: x 10 with width 100 gives left 10 and right 110.
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

long long distance_squared(const Rect& area, Point p)
{
    // The distance is zero inside the area. Because right is exclusive, in an area from 0 to 100
    // the point x 100 is 1 away and x 105 is 6 away. The squares are taken in long long.
    const long long dx = p.x < area.left ? area.left - p.x : p.x >= area.right ? p.x - area.right + 1 : 0;
    const long long dy = p.y < area.top ? area.top - p.y : p.y >= area.bottom ? p.y - area.bottom + 1 : 0;
    return dx * dx + dy * dy;
}

}  // namespace

bool InitGtk(int* argc, char*** argv)
{
    if (gtk_ready)
        return true;
    // Other GDK backends are not allowed.
    gdk_set_allowed_backends("x11");
    // GTK leaves the locale alone; numbers stay in the C locale whatever the user's is.
    gtk_disable_setlocale();
    // The user's locale is set first; LC_NUMERIC is set after it, because LC_ALL would otherwise
    // override it.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    // On failure gtk_ready stays false, so a later call tries again.
    gtk_ready = gtk_init_check(argc, argv);
    return gtk_ready;
}

bool UsesGtk()
{
    return gtk_ready;
}

std::vector<Monitor> Monitors()
{
    if (!gtk_ready)
        return headless_monitors();
    std::vector<Monitor> monitors;
    GdkDisplay* display = gdk_display_get_default();
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        GdkRectangle area, work;
        gdk_monitor_get_geometry(monitor, &area);
        gdk_monitor_get_workarea(monitor, &work);
        monitors.push_back({to_rect(area), to_rect(work)});
    }
    return monitors;
}

void SetHeadlessMonitors(std::vector<Monitor> monitors)
{
    headless_monitors() = std::move(monitors);
}

Rect WorkAreaNear(const Rect& rect)
{
    const std::vector<Monitor> monitors = Monitors();
    if (monitors.empty())
        return {};
    const Point centre{rect.left + rect.width() / 2, rect.top + rect.height() / 2};
    // On ties min_element keeps the first monitor. A centre at (2000, 500) with monitors spanning
    // 0–1920 and 1920–3840 picks the second, at distance 0.
    const auto nearest = std::min_element(monitors.begin(), monitors.end(), [&](const Monitor& a, const Monitor& b) {
        return distance_squared(a.area, centre) < distance_squared(b.area, centre);
    });
    return nearest->work_area;
}

Point VirtualScreenExtent()
{
    Point extent;
    for (const Monitor& monitor : Monitors()) {
        // Monitors left of or above (0, 0) never reduce the extent.
        extent.x = std::max(extent.x, monitor.area.right);
        extent.y = std::max(extent.y, monitor.area.bottom);
    }
    return extent;
}

}  // namespace ui
