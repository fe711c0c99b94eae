/*
 * Starts, reads from and reaps child processes for the tests with posix_spawnp, which searches
 * PATH and passes the current environment. Each child reads standard input from /dev/null;
 * start_process_announcing also hands it a pipe as descriptor 3 and returns the first line written
 * there, so a daemon can report its address. wait_for_process reaps a child, and stop_process
 * signals it first.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

pid_t spawn(const std::vector<std::string>& argv, int descriptor_3)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (descriptor_3 >= 0)
        posix_spawn_file_actions_adddup2(&actions, descriptor_3, 3);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // A failed spawn gives -1, which callers check before reading or waiting.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace

pid_t start_process(const std::vector<std::string>& argv)
{
    return spawn(argv, -1);
}

std::string start_process_announcing(const std::vector<std::string>& argv, pid_t& pid)
{
    pid = -1;
    int pipe_ends[2];
    // Close-on-exec keeps both pipe ends out of the child except for the copy at descriptor 3.
    if (pipe2(pipe_ends, O_CLOEXEC) != 0)
        return {};
    pid = spawn(argv, pipe_ends[1]);
    // Closing the parent's write end lets read see end of file once the child closes its copy or
    // exits without a newline.
    close(pipe_ends[1]);
    std::string line;
    char c = 0;
    // Reads one byte at a time so nothing past the first line is consumed; nothing is read when
    // the spawn failed.
    while (pid > 0 && read(pipe_ends[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(pipe_ends[0]);
    return line;
}

int wait_for_process(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // An exit gives its code; a signal gives 128 plus its number, as shells report it, so SIGTERM
    // gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void stop_process(pid_t pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        wait_for_process(pid);
    }
}
