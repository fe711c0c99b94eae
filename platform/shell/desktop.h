#pragma once
// What the shell functions ask of the desktop: starting a program from an argument vector
// (never a shell string) and asking the file manager to show items. One replaceable
// interface; RecordingDesktop (recording_desktop.h) stands in for it in tests.

#include <string>
#include <vector>

namespace shell {

class Desktop {
public:
    virtual ~Desktop() = default;
    // Starts argv[0], looked up on PATH, with the arguments as they are; does not wait.
    // false when it could not be started.
    virtual bool start(const std::vector<std::string>& argv) = 0;
    // org.freedesktop.FileManager1.ShowItems on the session bus; false when nobody answered.
    virtual bool show_items(const std::vector<std::string>& uris) = 0;
};

// The desktop in use: the one set, else the real one.
Desktop& desktop();
// Replaces the desktop (tests); null restores the real one. The caller keeps ownership.
void set_desktop(Desktop* replacement);

}  // namespace shell
