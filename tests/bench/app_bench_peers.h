#pragma once
// The peers that app_bench measures cut against, each in the same run: the sox tool starting
// and ending (a floor for any program's start), the peer editor Audacity starting to its first
// window (when it is installed), and the engine's own analysis of a file through engine_cli.

#include "support/desktop/private_desktop.h"
#include "support/desktop/program_home.h"
#include "support/desktop/user_input.h"

#include <filesystem>
#include <optional>
#include <string>

// Seconds for `sox -n -n trim 0 0` from its spawn to its end.
std::optional<double> sox_start_and_exit();

// Whether a program of the name is on PATH.
bool on_path(const std::string& program);

struct AudacityStart {
    double first_window = 0;   // seconds from the spawn to its first window mapped (a splash)
    std::string first_title;
    double main_window = 0;    // ... to its project window mapped
};
// Starts Audacity in the home that the environment points at (as ProgramHome sets it) and
// ends it by its process id once its project window is mapped; none when that did not come.
std::optional<AudacityStart> audacity_start(const PrivateDesktop& desktop);

// Seconds that engine_cli takes for the command line, from the engine ready (the block of a
// first "wait:0" printed) to the block of the command printed.
std::optional<double> engine_cli_command(const std::string& command);
