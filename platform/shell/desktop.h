#pragma once
// What the shell functions ask of the desktop: starting a program from an argument vector
// (never a shell string) and asking the file manager to show items. One replaceable
// interface; RecordingDesktop (recording_desktop.h) stands in for it in tests.

#include <functional>
#include <string>
#include <vector>

namespace shell {

// Gets a started program's exit status (128 + the signal number when a signal ended it).
using Exited = std::function<void(int exit_status)>;
// Gets whether the file manager answered.
using Answered = std::function<void(bool answered)>;

class Desktop {
public:
    virtual ~Desktop() = default;
    // Starts argv[0], looked up on PATH, with the arguments as they are; does not wait.
    // false when it could not be started. Otherwise exited, when given, is called once from
    // the main context after the program ended.
    virtual bool start(const std::vector<std::string>& argv, Exited exited) = 0;
    // org.freedesktop.FileManager1.ShowItems on the session bus; does not wait. answered is
    // called once from the main context, with false when nobody answered.
    virtual void show_items(const std::vector<std::string>& uris, Answered answered) = 0;
};

// The desktop in use: the one set, else the real one.
Desktop& desktop();
// Replaces the desktop (tests); null restores the real one. The caller keeps ownership.
void set_desktop(Desktop* replacement);

}  // namespace shell
