#pragma once
// The contents of a dump file; async-signal-safe.

#include <signal.h>

namespace crash {

// The signals the handler catches.
inline constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// "SIGSEGV" and the like for the signals the handler catches, "signal" for any other.
const char* signal_name(int signal);

// Writes the report of one crash to fd: signal, fault address, registers, backtrace and the
// process's memory map. False when a write failed.
bool write_crash_report(int fd, int signal, const siginfo_t* info, const void* context);

// Loads what backtrace() needs on its first call, so that the call in the handler allocates
// nothing. Called at install time.
void prepare_backtrace();

}  // namespace crash
