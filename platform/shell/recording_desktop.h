#pragma once
// A desktop that records what it is asked and starts nothing; for tests. It answers at once:
// a started program ends with exit_status, the file manager answers file_manager_answers.

#include "platform/shell/desktop.h"

namespace shell {

class RecordingDesktop : public Desktop {
public:
    bool start(const std::vector<std::string>& argv, Exited exited) override
    {
        started.push_back(argv);
        if (start_succeeds && exited)
            exited(exit_status);
        return start_succeeds;
    }
    void show_items(const std::vector<std::string>& uris, Answered answered) override
    {
        shown.push_back(uris);
        answered(file_manager_answers);
    }

    std::vector<std::vector<std::string>> started;
    std::vector<std::vector<std::string>> shown;
    bool start_succeeds = true;
    int exit_status = 0;
    bool file_manager_answers = true;
};

// Puts a recording desktop in place for the life of the object.
class ScopedRecordingDesktop : public RecordingDesktop {
public:
    ScopedRecordingDesktop() { set_desktop(this); }
    ~ScopedRecordingDesktop() override { set_desktop(nullptr); }
};

}  // namespace shell
