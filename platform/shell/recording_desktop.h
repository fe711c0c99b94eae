#pragma once
// A desktop that records what it is asked and starts nothing; for tests.

#include "platform/shell/desktop.h"

namespace shell {

class RecordingDesktop : public Desktop {
public:
    bool start(const std::vector<std::string>& argv) override
    {
        started.push_back(argv);
        return start_succeeds;
    }
    bool show_items(const std::vector<std::string>& uris) override
    {
        shown.push_back(uris);
        return file_manager_answers;
    }

    std::vector<std::vector<std::string>> started;
    std::vector<std::vector<std::string>> shown;
    bool start_succeeds = true;
    bool file_manager_answers = true;
};

// Puts a recording desktop in place for the life of the object.
class ScopedRecordingDesktop : public RecordingDesktop {
public:
    ScopedRecordingDesktop() { set_desktop(this); }
    ~ScopedRecordingDesktop() override { set_desktop(nullptr); }
};

}  // namespace shell
