#pragma once
// What frames and dialogs share: a top-level window with a position, a title, size limits
// from WM_GETMINMAXINFO and the default handling of system commands:
// SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE, SC_CLOSE (WM_CLOSE, whose default destroys the
// window), SC_MOVE and SC_SIZE + side (a move or resize drag by the window manager).
// A press on HTCAPTION starts a move, on a border a resize (not while maximised); a double
// click on HTCAPTION toggles maximise. When the monitors change (a screen resized, a monitor
// added or removed) the size limits are asked for again, then the window gets WM_DISPLAYCHANGE.

#include "platform/ui/backend.h"
#include "platform/ui/window.h"

#include <optional>
#include <vector>

namespace ui {

class TopLevel : public Window {
public:
    ~TopLevel() override;

    // Screen position and outer size.
    void SetWindowPos(Rect rect);
    bool IsZoomed() const override { return m_zoomed; }
    bool IsIconic() const override { return m_iconic; }
    // Work area of the monitor nearest the window.
    Rect WorkArea() const { return WorkAreaNear(GetWindowRect()); }
    // Asks WM_GETMINMAXINFO again and applies the tracking limits.
    void UpdateSizeLimits();
    // The limits in force: smallest and largest size a drag can give.
    Point MinTrackSize() const { return m_min_track; }
    Point MaxTrackSize() const { return m_max_track; }

protected:
    bool CreateTopLevel(bool decorated, Window* owner, Rect rect);
    LRESULT DefWindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override;
    void WindowGone() override;

private:
    friend class TopLevelEvents;

    void Maximize();
    void Minimize();
    void Restore();
    void BeginDrag(WPARAM command, Point screen);
    // The rectangle that a maximised window takes: the work area within the largest size.
    Rect MaximizedRect() const;

    bool m_zoomed = false;
    bool m_iconic = false;
    Rect m_restored;
    bool m_mapped_before = false;
    Point m_min_track{1, 1};
    Point m_max_track{0, 0};
    bool m_limits_applied = false;
    std::vector<unsigned long> m_screen_handlers;
};

}  // namespace ui
