#include "x_session.h"

#include "child_process.h"
#include "support/process.h"

#include <sys/wait.h>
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
    // openbox announces itself on the root window once it manages windows; on a busy machine
    // that may take a while, and now and then it gives up on the new display at once: then it
    // is started again.
    for (int tries = 0; tries < 3000; ++tries) {
        if (m_window_manager < 0 || waitpid(m_window_manager, nullptr, WNOHANG) == m_window_manager)
            m_window_manager = start_process({"openbox", "--sm-disable"});
        if (run_process({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).output.find("window id") != std::string::npos)
            return;
        usleep(10000);
    }
}

XSession::~XSession()
{
    stop_process(m_window_manager);
    stop_process(m_server);
}
