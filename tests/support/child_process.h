#pragma once
// Programs that a test starts without waiting and stops by their process ids.

#include <sys/types.h>

#include <string>
#include <vector>

// Starts the program (looked up on PATH) without waiting; standard input from /dev/null.
// Returns -1 when it cannot be started.
pid_t start_process(const std::vector<std::string>& argv);

// Waits for the process and returns its exit status, or 128 + the signal that ended it.
int wait_for_process(pid_t pid);

// Ends the process (SIGTERM) and waits for it; nothing for -1.
void stop_process(pid_t pid);
