#pragma once
// The X server's account of the top-level windows on the display ($DISPLAY): a connection of
// its own, on a thread, records each top-level window that is mapped, renamed, unmapped or
// destroyed, with its title and the process that made it. It sees windows that live too
// briefly to be found by polling, such as a progress box of a quick task.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct WindowEvent {
    enum Kind { mapped, titled, unmapped, destroyed };
    Kind kind;
    unsigned long window;
    pid_t pid;           // _NET_WM_PID of the window, 0 when it has none
    std::string title;   // the window's title at the event
    std::string type;    // its _NET_WM_WINDOW_TYPE without the prefix ("NORMAL", "DIALOG", "COMBO", ...)
    std::chrono::steady_clock::time_point time;
};

class WindowLog {
public:
    WindowLog();
    ~WindowLog();
    WindowLog(const WindowLog&) = delete;
    WindowLog& operator=(const WindowLog&) = delete;

    bool ready() const;
    // The events so far, oldest first; from the given position on.
    std::vector<WindowEvent> events(std::size_t from = 0) const;
    std::size_t size() const;
    // Waits until an event from position `from` on matches; the first that does, or none when
    // none did within a minute.
    std::optional<WindowEvent> wait_for(std::size_t from, const std::function<bool(const WindowEvent&)>& match) const;

private:
    struct Watcher;
    std::unique_ptr<Watcher> m_watcher;
};
