/*
 * Times the peers that app_bench sets against its own figures by running each one as a child
 * process and reading the steady clock from the figures header. The sox run is timed from its
 * spawn to its exit. The editor run watches the private desktop's window events, starting at the
 * count recorded before the spawn and matching on the child's pid, and the child is stopped as
 * soon as both waits have ended. The engine_cli run reads the child's stdout through a pipe and
 * stamps each blank-line block end as it arrives. Every function returns none when its child fails
 * or gives too little.
 */
#include "app_bench_peers.h"

#include "app_bench_figures.h"

#include "support/child_process.h"
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

// Passed to posix_spawn so that the child inherits this process's environment, PATH included.
extern char** environ;

namespace fs = std::filesystem;

std::optional<double> sox_start_and_exit()
{
    const Clock::time_point spawned = Clock::now();
    // The clock starts before run_process, so the figure covers creating the process, the tool's
    // start and its exit; a non-zero exit gives none, so a failed run is never reported as a fast
    // one.
    if (run_process({"sox", "-n", "-n", "trim", "0", "0"}).exit_code != 0)
        return std::nullopt;
    return seconds_between(spawned, Clock::now());
}

bool on_path(const std::string& program)
{
    const char* path = std::getenv("PATH");
    // An unset PATH reads as an empty string, so no program is found.
    std::istringstream folders(path ? path : "");
    // Empty entries, as from "a::b" or a leading colon, are skipped rather than taken as the
    // current folder.
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((fs::path(folder) / program).c_str(), X_OK) == 0)
            return true;
    return false;
}

std::optional<AudacityStart> audacity_start(const PrivateDesktop& desktop)
{
    // Events already in the list belong to earlier programs; both waits start past them.
    const std::size_t from = desktop.windows.size();
    const Clock::time_point spawned = Clock::now();
    const pid_t pid = start_process({"audacity"}, "/dev/null");
    if (pid <= 0)
        return std::nullopt;
    // Both waits scan from the same starting point, so the project window is still found if it
    // mapped before or together with the first window.
    const auto mapped = [&](const std::function<bool(const WindowEvent&)>& match) {
        return desktop.windows.wait_for(from, [&](const WindowEvent& event) {
            return event.kind == WindowEvent::mapped && event.pid == pid && match(event);
        });
    };
    const std::optional<WindowEvent> first = mapped([](const WindowEvent&) { return true; });
    const std::optional<WindowEvent> project = mapped([](const WindowEvent& event) { return event.title == "Audacity"; });
    // Runs on every path after the waits, including when one of them found nothing.
    stop_process(pid);
    if (!first || !project)
        return std::nullopt;
    return AudacityStart{seconds_between(spawned, first->time), first->title, seconds_between(spawned, project->time)};
}

std::optional<double> engine_cli_command(const std::string& command)
{
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::string tool = ENGINE_CLI, first = "wait:0", second = command;
    char* argv[] = {tool.data(), first.data(), second.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its copy of the write end: otherwise read never sees end of file, and
    // the loop blocks after the child exits.
    close(pipe_ends[1]);
    // Each block ends with a blank line; the time of each is when its end was read.
    std::string output;
    std::vector<Clock::time_point> block_ends;
    while (spawned == 0) {
        char buffer[4096];
        const ssize_t n = read(pipe_ends[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        const std::size_t before = output.size();
        output.append(buffer, static_cast<std::size_t>(n));
        // The search starts one byte before the new data, so a "\n\n" split across two reads is
        // still found, as when one read ends in "\n" and the next begins with one; stepping by 2
        // counts "\n\n\n" once.
        for (std::size_t at = output.find("\n\n", before == 0 ? 0 : before - 1); at != std::string::npos;
             at = output.find("\n\n", at + 2))
            block_ends.push_back(Clock::now());
    }
    close(pipe_ends[0]);
    int status = 0;
    while (spawned == 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Exactly two blocks are expected, the ready block of "wait:0" and the command's block; on
    // anything else the whole output goes to stderr.
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || block_ends.size() != 2) {
        std::fprintf(stderr, "engine_cli failed on %s:\n%s\n", command.c_str(), output.c_str());
        return std::nullopt;
    }
    return seconds_between(block_ends[0], block_ends[1]);
}
