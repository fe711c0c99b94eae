#pragma once
// What the pages of the two progress boxes (EXPORTBOX, LOADBOX) share: the file's path, a
// progress bar, an estimate of the remaining time and a button "cancel-button" that ends the
// box with IDCANCEL.
//
// The estimate is the time the whole range 0 to 1 would take at the rate seen since the first
// report; it is computed anew at most every 1.5 seconds, and the remaining time counts down
// with every report in between. Times come from a steady clock that tests replace.

#include "app/page_view/layout_view.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Milliseconds of a steady clock.
using progress_clock = std::function<std::uint64_t()>;
std::uint64_t clock_ms();

// "hh:mm:ss" of a time in milliseconds (hours modulo 100); parts of a negative time are
// shown as the truncating division gives them (-2500 shows as "00:00:-2").
std::wstring remaining_time_text(int milliseconds);

// The progress taken into [0, 1]; not a number counts as 0.
double clamp_progress(double progress);

// The title of a progress box: the progress in whole percent, "99 %" for 0.999.
std::wstring progress_title(double progress);

class progress_view : public layout_view {
public:
    // Shows the progress (0 to 1) on the bar and the remaining time it gives.
    void SetProgress(double progress);

    const std::wstring& Path() const { return m_path; }

    bool on_event(const html::element& self, html::behavior_params& params) override;

protected:
    progress_view(std::wstring page, std::wstring load_failure_text, std::wstring path, progress_clock clock);

    // Writes the path into "output_file"; -1 when the page lacks it.
    int PreparePage() override;

private:
    std::wstring m_path;
    progress_clock m_clock;
    std::optional<std::uint64_t> m_start_time;  // clock time of the first report
    double m_first_progress = 0;
    std::uint64_t m_last_estimate_time = 0;     // elapsed time of the last estimate; 0: none
    std::int64_t m_estimate = 0;                // the task's whole time, ms
};
