#pragma once
// Starting the crash reporter from a signal handler; async-signal-safe.

namespace crash {

// Starts argv[0] with the argument vector argv in a new session, with no signal blocked, the
// default actions for the crash signals and only the standard descriptors open. Does not wait.
void start_reporter(char* const argv[]);

}  // namespace crash
