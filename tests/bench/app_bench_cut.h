#pragma once
// One cut started for the benchmark, in the home given (kept across the runs of a series, as a
// user's program keeps its settings), on the private desktop: timed from
// its spawn to its main window mapped and showing its page; a file dropped on it from another
// program (the drag helper of the window tests), timed to the waveform drawn; its memory; closed
// as a user does, by the page's close button.

#include "support/desktop/private_desktop.h"
#include "support/desktop/program_home.h"
#include "support/desktop/user_input.h"

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

// The main page as page_shot draws it at the main window's size, and where its parts are.
struct MainPage {
    Picture picture;
    Area play_button;
    Area close_box;
    Area slider;
};
// None when page_shot fails.
std::optional<MainPage> lay_out_main_page();

struct StartTimes {
    double mapped = 0;    // seconds from the spawn to the main window mapped
    double painted = 0;   // ... to its play button drawn as page_shot draws it
};

struct Memory {
    double resident_mb = 0;   // VmRSS, in MB (10^6 bytes)
    double peak_mb = 0;       // VmHWM
};

class RunningCut {
public:
    // The environment points at the home (ProgramHome) while cut runs.
    RunningCut(const PrivateDesktop& desktop, const MainPage& page, const ProgramHome& home)
        : m_desktop(desktop), m_page(page), m_home(home)
    {
    }
    ~RunningCut();
    RunningCut(const RunningCut&) = delete;
    RunningCut& operator=(const RunningCut&) = delete;

    // Starts cut and waits until its main window shows its page; none when it did not.
    std::optional<StartTimes> start();
    // Drops the file on the main window; seconds from the release of the button to the
    // waveform drawn (the load box came and went, the slider shows more than the empty one),
    // none when that did not happen.
    std::optional<double> drop(const std::filesystem::path& file);
    Memory memory() const;
    // Presses the close button; true when cut then ended with status 0.
    bool close();

private:
    // Pixels of the part of the main window that differ from the page as page_shot draws it
    // by more than the tolerance in a colour channel.
    long differing(const Area& part, int tolerance) const;
    // Whether a load box of cut came after the window log's position and has gone.
    bool load_box_came_and_went(std::size_t from) const;

    const PrivateDesktop& m_desktop;
    const MainPage& m_page;
    const ProgramHome& m_home;
    pid_t m_pid = -1;
    unsigned long m_window = 0;
};
