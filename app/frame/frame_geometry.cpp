/*
 * Derives the main frame's placement, hit zones, size limits and shape by integer arithmetic on
 * the arguments alone; initial_frame_rect builds the opening size and lets frame_position place
 * it.
 */
#include "app/frame/frame_geometry.h"

namespace {

int positive_or(int value, int fallback)
{
    return value > 0 ? value : fallback;
}

// One coordinate of a stored position: kept when the window fits between it and the extent.
// Compared without adding to the stored value, which may be as large as an int goes.
int stored_or_zero(int stored, int size, int extent)
{
    return stored > 0 && stored < extent - size ? stored : 0;
}

}  // namespace

frame_metrics with_defaults(const frame_metrics& page)
{
    const frame_metrics fallback;
    return {positive_or(page.min_width, fallback.min_width),   positive_or(page.max_width, fallback.max_width),
            positive_or(page.min_height, fallback.min_height), positive_or(page.delta, fallback.delta),
            positive_or(page.caption_height, fallback.caption_height), positive_or(page.corner, fallback.corner)};
}

ui::Rect initial_frame_rect(const frame_metrics& metrics, int winx, int winy, ui::Point screen_extent)
{
    // With the defaults the window opens 500 + 2 x 8 = 516 wide and 500 high.
    const int width = metrics.min_width + 2 * metrics.delta;
    const int height = metrics.min_height;
    const ui::Point at = frame_position({width, height}, winx, winy, screen_extent);
    return {at.x, at.y, at.x + width, at.y + height};
}

ui::Point frame_position(ui::Point size, int winx, int winy, ui::Point screen_extent)
{
    if (screen_extent.x == 0 || screen_extent.y == 0)
        return {0, 0};
    if (winx == never_placed && winy == never_placed)
        return {(screen_extent.x - size.x) / 2, (screen_extent.y - size.y) / 2};
    // Example: winx 1500 with width 516 on a 1920 extent fails 1500 < 1404, so x becomes 0; each
    // coordinate falls back on its own.
    return {stored_or_zero(winx, size.x, screen_extent.x), stored_or_zero(winy, size.y, screen_extent.y)};
}

ui::LRESULT frame_hit_test(const frame_metrics& metrics, ui::Point point, ui::Point window_size)
{
    const int d = metrics.delta;
    const bool left = point.x < d;
    const bool right = point.x >= window_size.x - d;
    // The top rows are tested first, so the top corners and top edge win over the caption strip.
    if (point.y < d)
        return left ? ui::HTTOPLEFT : right ? ui::HTTOPRIGHT : ui::HTTOP;
    const bool bottom = point.y >= window_size.y - d;
    // Bottom corners come before the caption test, while a plain bottom-edge point above the
    // caption height counts as caption.
    if (bottom && (left || right))
        return left ? ui::HTBOTTOMLEFT : ui::HTBOTTOMRIGHT;
    if (point.y < metrics.caption_height)
        return ui::HTCAPTION;
    if (bottom)
        return ui::HTBOTTOM;
    return left ? ui::HTLEFT : right ? ui::HTRIGHT : ui::HTCLIENT;
}

void frame_min_max(const frame_metrics& metrics, const ui::Rect& work_area, ui::MINMAXINFO& info)
{
    const int border = 2 * metrics.delta;
    // Maximised, the window sits delta pixels up and left so that its sizing border lies just
    // outside the work area.
    info.ptMaxPosition = {-metrics.delta, -metrics.delta};
    info.ptMinTrackSize = {metrics.min_width + border, metrics.min_height};
    info.ptMaxTrackSize = {metrics.max_width + border, work_area.height() + border};
}

ui::Region frame_shape(const frame_metrics& metrics, const ui::Rect& window, bool maximised, const ui::Rect& work_area)
{
    if (!maximised)
        return ui::Region::RoundRect({0, 0, window.width() + 1, window.height() + 1}, metrics.corner, metrics.corner);
    // With the defaults and a work area from left 0 this edge is 0 + 500 + 16 = 516; subtracting
    // the window's left and top turns the screen rectangle into window coordinates.
    const int right = work_area.left + metrics.max_width + 2 * metrics.delta;
    return ui::Region::FromRect(
        {work_area.left - window.left, work_area.top - window.top, right - window.left, work_area.bottom - window.top});
}
