#include "support/virtual_display.h"

#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

// Starts the program with its output discarded; it is ended by SIGTERM when the test
// process dies first, so a test killed on a time-out leaves no server behind.
pid_t spawn(const std::vector<std::string>& argv, int keep_fd = -1)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(127);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (keep_fd == 3)
        fcntl(3, F_SETFD, 0);
    else if (keep_fd >= 0)
        dup2(keep_fd, 3);
    execvp(args[0], args.data());
    _exit(127);
}

void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height)
{
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0)
        return;
    // Xvfb writes the number of the display it took to descriptor 3.
    m_server = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24",
                      "-nolisten", "tcp", "-noreset"},
                     pipe_ends[1]);
    close(pipe_ends[1]);
    std::string number;
    char c;
    while (m_server > 0 && read(pipe_ends[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipe_ends[0]);
    if (number.empty())
        return;
    m_name = ":" + number;
    setenv("DISPLAY", m_name.c_str(), 1);
    // openbox announces itself on the root window once it manages windows; on a busy machine
    // that may take a while, and now and then it gives up on the new display at once: then it
    // is started again.
    for (int i = 0; i < 600 && !m_ready; ++i) {
        if (m_window_manager < 0 || waitpid(m_window_manager, nullptr, WNOHANG) == m_window_manager)
            m_window_manager = spawn({"openbox", "--sm-disable"});
        m_ready = run_process({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).output.find("window id") != std::string::npos;
        if (!m_ready)
            usleep(50000);
    }
}

VirtualDisplay::~VirtualDisplay()
{
    stop(m_window_manager);
    stop(m_server);
}
