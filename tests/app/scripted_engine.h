#pragma once
// An engine for controller tests: records the lines it gets, answers as told, and moves its
// state as the real engine does ("reset" leaves it idle, an accepted command starts its task).

#include "app/controller/app_controller.h"
#include "app/controller/engine_port.h"
#include "base/vl_error.h"

#include <boost/algorithm/string/predicate.hpp>

#include <sstream>
#include <string>
#include <vector>

class scripted_engine : public engine_port {
public:
    int engine_state = engine_idle;
    int answer = 0;                 // to every line but "reset"
    bool refuse_arguments = false;  // lines but "reset" throw vl_error "bad option"
    std::wstring status = L"success";
    bool reset_finds_task_complete = false;  // a "reset" of a running task comes too late to stop it
    bool task_stopped = false;
    std::vector<std::wstring> lines;

    int execute_command(const std::wstring& line) override
    {
        lines.push_back(line);
        if (line == L"reset") {
            if (engine_state != engine_idle)
                task_stopped = !reset_finds_task_complete;
            engine_state = engine_idle;
            return 0;
        }
        if (refuse_arguments)
            VL_THROW(L"bad option");
        if (answer == 0) {
            engine_state = task_state_of(line);
            task_stopped = false;
        }
        return answer;
    }
    int state() override { return engine_state; }
    double progress() override { return 0.25; }
    std::wstring status_text() override { return status; }
    double play_position() override { return 1.5; }
    double duration() override { return 2.0; }
    WaveformPeaks waveform() override { return {{-0.5, 0.5}, {-0.25, 0.75}}; }
    bool last_task_stopped() override { return task_stopped; }

private:
    static int task_state_of(const std::wstring& line)
    {
        if (boost::algorithm::istarts_with(line, L"analyze"))
            return engine_analysing;
        if (boost::algorithm::istarts_with(line, L"play"))
            return engine_playing;
        return engine_editing;
    }
};

// Registers a handler in every slot and records each call as one short text, in order.
// A call whose text begins with throw_on throws after it has been recorded.
class signal_recorder {
public:
    std::vector<std::string> events;
    std::string throw_on = "-";

    explicit signal_recorder(app_core& core)
    {
        core.register_ui_handler_waveform([this](const WaveformPeaks& peaks) { record("waveform ", peaks.size()); });
        core.register_ui_handler_tell_user([this](const wchar_t* text, bool ask) {
            record("tell ", std::string(text, text + std::wcslen(text)) + (ask ? " ask" : ""));
            return true;
        });
        core.register_ui_handler_full_time([this](double seconds) { record("full_time ", seconds); });
        core.register_ui_handler_read_time([this](double seconds) { record("read_time ", seconds); });
        core.register_ui_handler_loaded_file([this](bool loaded) { record("loaded ", loaded); });
        core.register_ui_handler_progress([this](double done) { record("progress ", done); });
        core.register_ui_handler_converted_file([this](bool converted) { record("converted ", converted); });
        core.register_ui_handler_status([this](int state) { record("status ", state); });
    }

private:
    template <class Value>
    void record(const char* name, const Value& value)
    {
        std::ostringstream text;
        text << std::boolalpha << name << value;
        events.push_back(text.str());
        if (events.back().starts_with(throw_on))
            throw std::runtime_error("view broke");
    }
};
