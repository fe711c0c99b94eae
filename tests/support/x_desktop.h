#pragma once
// Real windows of other programs on the test's X display (DISPLAY), driven and watched as a
// user would: xdotool for input and window searches, xwininfo for geometry, ImageMagick's
// import for what the screen shows. Every wait polls its condition with a generous bound and
// never sleeps a fixed time.

#include "support/eventually.h"

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// The first window that `xdotool search --onlyvisible` finds with the search arguments, or "".
// xdotool takes a window that meets any one condition unless "--all" comes first: {"--all",
// "--pid", "42", "--class", "cut"} is a window of class cut of that process.
std::string find_window(const std::vector<std::string>& search);

// Makes the window the active one; false when the window manager did not within a minute.
bool activate_window(const std::string& window);

// A window's place on the screen and the extents of its shape ("WxH+X+Y"; "" when it has no
// shape of its own, that is the whole window).
struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    std::string shape;
    bool operator==(const WindowGeometry&) const = default;
};
std::ostream& operator<<(std::ostream& out, const WindowGeometry& geometry);
WindowGeometry window_geometry(const std::string& window);

// Runs xdotool with the arguments; false when it fails.
bool run_xdotool(const std::vector<std::string>& arguments);
// The same; a failure fails the test.
void xdotool(const std::vector<std::string>& arguments);

// A left click at the screen point.
void click_at(int x, int y);

// Presses the left button at one screen point and moves the pointer to the other until the
// condition holds (the window manager has taken the drag over and followed it), then lets go.
// False when the condition never held.
bool drag_until(int from_x, int from_y, int to_x, int to_y, const std::function<bool()>& condition);

// A screen pixel as "srgb(r,g,b)".
std::string screen_pixel(int x, int y);

// Waits until the screen area shows more than a few colours (a window painted its contents);
// false when it stayed plain.
bool wait_until_painted(const WindowGeometry& area);

// Keeps a picture of the screen area in the file (PNG), its folder made when missing.
void keep_screenshot(const std::filesystem::path& file, const WindowGeometry& area);

// The exit status of the process (a child, or an orphan of a subreaper) once it ended (128 +
// the signal that ended it), or -1 when it did not end within a minute; pid is -1 afterwards
// when it ended.
int exit_status_within(pid_t& pid);
