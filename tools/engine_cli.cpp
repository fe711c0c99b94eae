// Runs engine command lines through the task manager's command entry, as the program does, and
// prints what the engine reports after each one.
//
//   engine_cli [--log FILE] [--timeout SECONDS] COMMAND...
//
// "&COMMAND" is started without waiting; "wait:MS" sleeps. Any other accepted command is polled
// every 100 ms until the engine is idle again (after the timeout: "timeout", then "reset").
// SIGTERM, SIGINT and SIGHUP stop: the running task is reset, then the tool ends by the signal.
// A task still running when the commands are done is reset before the tool ends.

#include "base/log.h"
#include "base/stop_signals.h"
#include "base/text_convert.h"
#include "base/vl_error.h"
#include "engine/tasks/task_manager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void print_block(const std::string& command, const std::string& answer)
{
    const WaveformPeaks peaks = TaskManager::waveform();
    double peak_max = 0.0, peak_min = 0.0;
    if (!peaks.empty()) {
        peak_max = std::max_element(peaks.begin(), peaks.end())->first;
        peak_min = std::min_element(peaks.begin(), peaks.end(), [](const auto& a, const auto& b) {
                       return a.second < b.second;
                   })->second;
    }
    std::printf("command: %s\nanswer: %s\nstate: %d\nstatus: %s\nprogress: %.6f\nduration: %.6f\n"
                "position: %.6f\npeaks: %zu\npeak_max: %.6f\npeak_min: %.6f\n\n",
                command.c_str(), answer.c_str(), TaskManager::instance().state(),
                wide_to_narrow(TaskManager::status_text()).c_str(), TaskManager::progress(),
                TaskManager::duration(), TaskManager::play_position(), peaks.size(), peak_max, peak_min);
    std::fflush(stdout);
}

// A stop signal: the task is reset as by the user's Stop (its temporary file goes), then the
// process ends by the signal.
void end_when_asked_to_stop()
{
    if (stop_signals::requested() == 0)
        return;
    TaskManager::execute_command(L"reset");
    stop_signals::end_by_request();
}

// Polls until the engine is idle; after the timeout prints "timeout" and sends "reset".
void wait_until_idle(double timeout_seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
    while (TaskManager::instance().state() != TaskManager::idle) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::printf("timeout\n");
            TaskManager::execute_command(L"reset");
            return;
        }
        stop_signals::wait_for(std::chrono::milliseconds(100));
        end_when_asked_to_stop();
    }
}

// Sleeps for the time, ending early for a stop signal.
void sleep_unless_stopped(std::chrono::milliseconds time)
{
    const auto deadline = std::chrono::steady_clock::now() + time;
    for (auto now = std::chrono::steady_clock::now(); now < deadline; now = std::chrono::steady_clock::now()) {
        stop_signals::wait_for(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                               std::chrono::milliseconds(1));
        end_when_asked_to_stop();
    }
}

int usage()
{
    std::fprintf(stderr, "usage: engine_cli [--log FILE] [--timeout SECONDS] COMMAND...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    stop_signals::install();
    double timeout_seconds = 600.0;
    int first = 1;
    for (; first < argc; first += 2) {
        const std::string option = argv[first];
        if (option != "--log" && option != "--timeout")
            break;
        if (first + 1 >= argc)
            return usage();
        if (option == "--log") {
            configure_logging(narrow_to_wide(argv[first + 1]));
        } else {
            char* end = nullptr;
            timeout_seconds = std::strtod(argv[first + 1], &end);
            if (*end != '\0' || !(timeout_seconds > 0.0))
                return usage();
        }
    }
    if (first >= argc)
        return usage();

    bool all_accepted = true;
    for (int i = first; i < argc; ++i) {
        std::string command = argv[i];
        if (command.starts_with("wait:")) {
            sleep_unless_stopped(std::chrono::milliseconds(std::atol(command.c_str() + 5)));
            print_block(command, "0");
            continue;
        }
        const bool no_wait = command.starts_with("&");
        const std::string line = no_wait ? command.substr(1) : command;
        std::string answer;
        try {
            const int code = TaskManager::execute_command(narrow_to_wide(line));
            answer = std::to_string(code);
            all_accepted = all_accepted && code == 0;
            if (code == 0 && !no_wait)
                wait_until_idle(timeout_seconds);
        } catch (const vl_error& error) {
            answer = "error: " + wide_to_narrow(error.message());
            all_accepted = false;
        }
        end_when_asked_to_stop();
        print_block(command, answer);
    }
    const std::wstring status = TaskManager::status_text();
    // A task still running ("&" with nothing after it) ends here, while all that it uses exists:
    // stopped by the engine's destructor at exit, it would log through objects already destroyed.
    TaskManager::execute_command(L"reset");
    return all_accepted && (status == L"success" || status == L"skip") ? 0 : 1;
}
