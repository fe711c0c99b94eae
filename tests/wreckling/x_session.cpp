#include "x_session.h"

#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace {

pid_t spawn(const std::vector<std::string>& argv, int display_fd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (display_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, display_fd, 3);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void stop(pid_t pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        wait_for_process(pid);
    }
}

}  // namespace

pid_t start_process(const std::vector<std::string>& argv)
{
    return spawn(argv, -1);
}

int wait_for_process(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

XSession::XSession()
{
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0)
        return;
    // Xvfb writes the display number it chose to descriptor 3 once it accepts clients.
    m_server = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp"},
                     pipe_ends[1]);
    close(pipe_ends[1]);
    std::string number;
    char c = 0;
    while (read(pipe_ends[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipe_ends[0]);
    if (m_server < 0 || number.empty())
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
    stop(m_window_manager);
    stop(m_server);
}
