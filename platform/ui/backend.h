#pragma once
// The backend behind the window layer: GTK on X11 once InitGtk succeeded, else headless
// (no widgets; windows, messages, timers and modal loops still work, on GLib's main loop).

#include "platform/ui/window_messages.h"

#include <vector>

namespace ui {

// Starts GTK on X11 only, with the user's locale but LC_NUMERIC kept "C".
// false when no display can be opened; the layer then stays headless.
bool InitGtk(int* argc, char*** argv);
bool UsesGtk();

struct Monitor {
    Rect area;
    Rect work_area;   // the area without panels and docks
};

// The monitors of the display; on the headless backend those set by SetHeadlessMonitors
// (one 1920 x 1080 monitor unless set).
std::vector<Monitor> Monitors();
void SetHeadlessMonitors(std::vector<Monitor> monitors);

// Work area of the monitor nearest the rectangle (the one holding its centre, else the closest).
Rect WorkAreaNear(const Rect& rect);
// Extent of all monitors together, measured from (0, 0): the right and bottom edges furthest out.
Point VirtualScreenExtent();

}  // namespace ui
