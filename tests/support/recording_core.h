#pragma once
// A controller for view tests: records every command line with the answer the test scripted,
// and keeps the handlers a view registers (the last one of each kind), so that a test raises
// the duration, the play position, the end of an analysis or an export, the progress, the
// state and the messages for the user by hand.

#include "app/controller/app_core.h"

#include <functional>
#include <string>
#include <vector>

class recording_core : public app_core {
public:
    std::vector<std::wstring> lines;
    // The registrations in the order they came: "waveform", "tell_user", "full_time",
    // "read_time", "loaded_file", "progress", "converted_file", "status".
    std::vector<std::string> registrations;
    // Answers each line after it was recorded; without it every line is accepted.
    std::function<bool(const std::wstring& line)> answer;

    std::function<void(double)> read_time;
    std::function<void(const WaveformPeaks&)> waveform;
    std::function<void(double)> full_time;
    std::function<void(double)> progress;
    std::function<void(bool)> loaded_file;
    std::function<void(bool)> converted_file;
    std::function<void(int)> status;
    std::function<bool(const wchar_t*, bool)> tell_user;

    bool execute(const std::wstring& command) override
    {
        lines.push_back(command);
        return answer ? answer(command) : true;
    }

    void register_ui_handler_read_time(const std::function<void(double)>& handler) override
    {
        keep(read_time, handler, "read_time");
    }
    void register_ui_handler_waveform(const std::function<void(const WaveformPeaks&)>& handler) override
    {
        keep(waveform, handler, "waveform");
    }
    void register_ui_handler_full_time(const std::function<void(double)>& handler) override
    {
        keep(full_time, handler, "full_time");
    }
    void register_ui_handler_progress(const std::function<void(double)>& handler) override
    {
        keep(progress, handler, "progress");
    }
    void register_ui_handler_loaded_file(const std::function<void(bool)>& handler) override
    {
        keep(loaded_file, handler, "loaded_file");
    }
    void register_ui_handler_converted_file(const std::function<void(bool)>& handler) override
    {
        keep(converted_file, handler, "converted_file");
    }
    void register_ui_handler_status(const std::function<void(int)>& handler) override
    {
        keep(status, handler, "status");
    }
    void register_ui_handler_tell_user(const std::function<bool(const wchar_t*, bool)>& handler) override
    {
        keep(tell_user, handler, "tell_user");
    }

private:
    template <class Handler>
    void keep(Handler& slot, const Handler& handler, const char* name)
    {
        slot = handler;
        registrations.push_back(name);
    }
};
