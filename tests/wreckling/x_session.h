#pragma once
// A private X display for window tests: Xvfb on a display number it picks itself, with the
// openbox window manager; both stopped by their process ids when the object goes.

#include <sys/types.h>

#include <string>

class XSession {
public:
    // Starts both and sets DISPLAY in this process's environment; display() is empty when
    // the server did not come up.
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const std::string& display() const { return m_display; }

private:
    pid_t m_server = -1;
    pid_t m_window_manager = -1;
    std::string m_display;
};
