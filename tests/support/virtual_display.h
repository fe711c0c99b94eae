#pragma once
// A private X display for window tests: Xvfb on a display number it picks itself and the
// openbox window manager, both stopped by their process ids when the object goes.
// Sets DISPLAY for the process.

#include <string>
#include <sys/types.h>

class VirtualDisplay {
public:
    VirtualDisplay(int width = 1920, int height = 1080);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // true once the X server runs and the window manager manages the screen.
    bool ready() const { return m_ready; }
    const std::string& name() const { return m_name; }

private:
    pid_t m_server = -1;
    pid_t m_window_manager = -1;
    std::string m_name;
    bool m_ready = false;
};
