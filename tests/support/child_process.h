#pragma once
// Programs that a test starts without waiting and stops by their process ids.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// Starts the program (looked up on PATH) without waiting; standard input from /dev/null, and
// standard output and error appended to the file when one is given. Returns -1 when it cannot
// be started.
pid_t start_process(const std::vector<std::string>& argv, const std::filesystem::path& output = {});

// Waits for the process and returns its exit status, or 128 + the signal that ended it. A
// process that has not ended within the bound fails the test, is killed, and gives -1.
int wait_for_process(pid_t pid, std::chrono::milliseconds bound = std::chrono::minutes(1));

// Ends the process (SIGTERM; SIGKILL when it has not ended within 20 seconds) and waits for
// it; nothing for -1.
void stop_process(pid_t pid);
