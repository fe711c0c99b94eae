#pragma once
// SIGTERM, SIGINT and SIGHUP as a request to stop: the program notices the request, stops its
// work as the user's Stop would (the engine's "reset", which removes a task's temporary file),
// and then ends by the signal, as it would have ended without the handler. A second signal while
// the program stops ends it at once.
//
// The handler only records the signal and wakes a descriptor that a main loop may watch; the
// program acts on the request on its own thread. System calls that the handler interrupts are
// restarted.

#include <chrono>

namespace stop_signals {

// Installs the handlers; later calls do nothing.
void install();

// The signal that asked to stop; 0 while none did. From any thread.
int requested();

// Readable once a stop was asked for, to watch in a main loop; -1 before install().
int descriptor();

// Waits at most the given time for a request; returns requested().
int wait_for(std::chrono::milliseconds timeout);

// Ends the process by the signal that asked to stop (SIGTERM when none did).
[[noreturn]] void end_by_request();

}  // namespace stop_signals
