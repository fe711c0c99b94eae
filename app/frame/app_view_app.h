#pragma once
// The program's application object: its start-up and shut-down, and every message box of the
// program shown as its own box.
//
// Start-up (InitInstance), in order: the single-instance lock in the runtime folder (held to
// the end, refusing no second instance); the data folder; the crash handler (a dump there and
// the crash reporter after a crash); the folder "config" in the data folder, created when it
// is missing; the log "log.txt" there, emptied unless another instance runs or the start's
// turn at the lock did not come within a few seconds (a stop signal meanwhile ends the start
// at once), with the kernel's and the program's version lines; the process-wide locale; the
// settings from the command line and the settings files; the main frame, created and shown.
// A failure on the way is logged as "Main::InitInstance() - std::exception( <what> )" and
// reported as "Something went wrong!"; the program then ends without a window, and without
// saving settings that it never had in full. Without a display the start goes as far as the
// log and fails there.
//
// Shut-down (ExitInstance): the frame goes (its controller stops the engine), the settings
// are saved when the start had succeeded (a failure is logged with its reason and shown in a
// message box), the classic locale comes back, "Veltrano Rud:
// Closed. " is logged and the crash handler is removed.

#include "platform/ui/app.h"

#include <memory>
#include <string>
#include <vector>

class CMainFrame;

namespace crash {
class CrashHandler;
}
namespace shell {
class InstanceLock;
}

class CAppViewApp : public ui::App {
public:
    // argc and argv as main has them; the settings read the arguments that GTK leaves.
    CAppViewApp(int* argc, char*** argv);
    ~CAppViewApp() override;

    bool InitInstance() override;
    int ExitInstance() override;
    int DoMessageBox(const std::wstring& prompt, unsigned type, unsigned prompt_id) override;
    int DisplayMissing() override;
    // Ends the program for a stop signal: the engine's work stops, then the process ends by
    // the signal.
    [[noreturn]] void Stop();

private:
    // The start-up steps; throws what stops the start.
    void StartUp();

    int* m_argc;
    char*** m_argv;
    std::unique_ptr<shell::InstanceLock> m_instance_lock;
    std::unique_ptr<crash::CrashHandler> m_crash_handler;
    std::unique_ptr<CMainFrame> m_frame;
    bool m_started = false;
};
