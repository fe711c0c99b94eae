#pragma once
// The main frame's geometry: its sizes from the main page's metrics, where it opens, which
// part of it a point lies on, its size limits and its shape. Pure functions of their
// arguments, so the frame's rules can be checked without a window.

#include "platform/ui/window_messages.h"
#include "platform/ui/region.h"

// The frame's six sizes in pixels.
struct frame_metrics {
    int min_width = 500;       // smallest client width
    int max_width = 500;       // largest client width
    int min_height = 500;      // smallest window height
    int delta = 8;             // width of the sizing border on every side
    int caption_height = 32;   // height of the caption strip from the top edge
    int corner = 9;            // width and height of the ellipse that rounds the corners
    bool operator==(const frame_metrics&) const = default;
};

// The page's values, each one that is not above 0 replaced by the default above.
frame_metrics with_defaults(const frame_metrics& page);

// Winx and winy of a window that was never placed.
inline constexpr int never_placed = -99;

// The window's rectangle when it opens: min width + 2 x delta wide and min height high, at the
// stored position when it lies wholly inside the extent of all monitors (each coordinate
// above 0 and the far edge short of the extent, else 0 for that coordinate), centred when
// neither was ever stored, at (0, 0) when there is no extent.
ui::Rect initial_frame_rect(const frame_metrics& metrics, int winx, int winy, ui::Point screen_extent);
// The same rules for a window of any size: where it opens, or where it goes when the screen
// changes under it.
ui::Point frame_position(ui::Point size, int winx, int winy, ui::Point screen_extent);

// What a point in window coordinates lies on: sizing borders of delta pixels on all four sides
// with corners, the caption strip in the rest of the top caption-height pixels, else HTCLIENT.
ui::LRESULT frame_hit_test(const frame_metrics& metrics, ui::Point point, ui::Point window_size);

// The size limits against the work area of the monitor the window is on: the width fixed
// between min width and max width (each + 2 x delta), the height from min height to the work
// area's height + 2 x delta, maximised with the sizing border just outside the work area.
// The maximised size is left as given.
void frame_min_max(const frame_metrics& metrics, const ui::Rect& work_area, ui::MINMAXINFO& info);

// The window's shape in window coordinates: the window with round corners; while maximised
// the work area (screen coordinates, as is the window rectangle) cut to the frame's widest.
ui::Region frame_shape(const frame_metrics& metrics, const ui::Rect& window, bool maximised, const ui::Rect& work_area);
