/*
 * Starts child programs with posix_spawnp, waits for them and stops them by process id. Waits poll
 * waitpid with WNOHANG through eventually, so each has a bound, and a child that outlives its
 * bound is killed with SIGKILL and reaped.
 */
#include "support/child_process.h"

#include "support/eventually.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>


extern char** environ;

pid_t start_process(const std::vector<std::string>& argv, const std::filesystem::path& output)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!output.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        // The dup2 comes after the open in the action list, so standard error goes into the same
        // appended file as standard output.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp searches PATH for args[0]. Any nonzero result is turned into -1.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int wait_for_process(pid_t pid, std::chrono::milliseconds bound)
{
    int status = 0;
    pid_t waited = 0;
    // waitpid returns 0 while the child runs. A pid (ended) or -1 (error) stops the polling.
    if (!eventually([&] { return (waited = waitpid(pid, &status, WNOHANG)) != 0; }, bound)) {
        ADD_FAILURE() << "process " << pid << " did not end within " << bound.count() << " ms; it is killed";
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    // -1 covers a waitpid error, such as a pid that is not this process's child.
    if (waited < 0)
        return -1;
    // Example: a child ended by SIGKILL (signal 9) gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void stop_process(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    // The child is always reaped in the end, by a blocking waitpid after SIGKILL when needed.
    if (!eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(20))) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}
