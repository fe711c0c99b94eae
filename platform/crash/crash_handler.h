#pragma once
// The process-wide crash handler.
//
// While a CrashHandler exists, SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT (an uncaught
// exception ends in std::terminate and abort, so in SIGABRT too) are caught on an alternate
// signal stack. The handler writes "<uuid>.dmp" (mode 0600) into the dump folder with the
// signal, the fault address, the registers, a backtrace and the memory map, and starts the
// crash reporter with the argument vector {reporter, dump path}, without waiting; then the
// process dies by the signal it got. The reporter is started also when no dump could be
// written whole (full disk, folder not writable): its dump path then names no file.
// Every path and buffer is prepared by the constructor, so the signal handler itself makes
// async-signal-safe calls only. The alternate signal stack belongs to the thread that
// constructs the handler (the UI thread); construct and destroy it on that same thread.
//
// Typical use at start-up, kept until shut-down:
//     auto handler = std::make_unique<crash::CrashHandler>(data_folder());

#include <string>

namespace crash {

// The crash reporter beside the running program: "Wreckling" in program_folder().
std::wstring reporter_path();

class CrashHandler {
public:
    // Creates the dump folder (missing parts with mode 0700) and installs the handler for the
    // whole process. A folder that cannot be created is not an error here: a crash then
    // leaves no dump and starts the reporter all the same. Throws vl_error when a handler is
    // installed already.
    explicit CrashHandler(const std::wstring& dump_folder,
                          const std::wstring& reporter = reporter_path());
    // Uninstalls: the previous signal actions and signal stack come back.
    ~CrashHandler();

    CrashHandler(const CrashHandler&) = delete;
    CrashHandler& operator=(const CrashHandler&) = delete;
};

}  // namespace crash
