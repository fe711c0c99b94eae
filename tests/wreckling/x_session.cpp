#include "x_session.h"

#include "child_process.h"
#include "support/process.h"

#include <unistd.h>

#include <cstdlib>

XSession::XSession()
{
    // Xvfb writes the display number it chose to descriptor 3 once it accepts clients.
    const std::string number = start_process_announcing(
        {"Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp"}, m_server);
    if (number.empty())
        return;
    m_display = ":" + number;
    setenv("DISPLAY", m_display.c_str(), 1);
    m_window_manager = start_process({"openbox", "--sm-disable"});
    // openbox announces itself on the root window once it manages windows.
    for (int tries = 0; tries < 500; ++tries) {
        if (run_process({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).output.find("window id") != std::string::npos)
            break;
        usleep(10000);
    }
}

XSession::~XSession()
{
    stop_process(m_window_manager);
    stop_process(m_server);
}
