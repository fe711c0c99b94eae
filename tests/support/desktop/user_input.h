#pragma once
// Real input through the X server ($DISPLAY), as a user gives it, beside support/x_desktop.h:
// where a window is (asked of the X server directly, for polling loops), a pointer that moves
// until something happened, and a file dropped from another program.

#include "support/desktop/picture.h"
#include "support/desktop/window_log.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The window's area on the screen, without the window manager's frame; empty when it is gone.
Area window_area(unsigned long window);

// The text of the X server's primary selection (what was selected last, in any program), as
// UTF-8; none when nobody holds it or its holder did not answer within ten seconds.
std::optional<std::string> primary_selection();

// Moves the pointer to the point and by a pixel back and forth there until it is done; false
// when it was not within a minute.
bool move_until(int x, int y, const std::function<bool()>& done);

struct Drop {
    bool taken = false;                                // released over a window that took the drag
    std::chrono::steady_clock::time_point released;    // when the button was released
    std::size_t windows_at_release = 0;                // the window log's size then
    std::string told;                                  // what the drag helper told, for messages
};

// Drags the file or folder from the drag helper (a program of its own, shown at (40, 40)) to
// the point and drops it there: the button is released only once the window under the pointer
// has taken the drag. The helper's output goes to the file given; it has ended on return.
Drop drop_from_helper(const WindowLog& windows, const std::filesystem::path& drag_helper,
                      const std::filesystem::path& item, int x, int y, const std::filesystem::path& output);
