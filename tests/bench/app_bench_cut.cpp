/*
 * Builds a reference picture of the main page with page_shot and times a running cut against it.
 * `RunningCut::start` spawns cut, finds its main window in the desktop's window log and polls the
 * screen until the play button matches the reference. `drop` drags a file onto that window and
 * waits for a load box to come and go and the slider to change. `memory` reads `/proc`, and
 * `close` clicks the close box and reaps the child. `start` must succeed first, since it sets the
 * pid and window that the other methods use.
 */
#include "app_bench_cut.h"

#include "app_bench_figures.h"

#include "support/child_process.h"
#include "support/process.h"
#include "support/x_desktop.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* main_title = "Veltrano Rud";
// The empty slider and the one with a waveform differ in far more of its pixels than this share.
constexpr double waveform_share = 0.2;

// Returns the first line of the form "rect <selector> x y width height" that parses four numbers,
// e.g. "rect #slider0 10 20 300 40". Returns none when no line matches.
std::optional<Area> parse_rect(const std::string& output, const std::string& selector)
{
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const std::string head = "rect " + selector + " ";
        Area area;
        // The head ends in a space, so "#slider0" does not match a line for "#slider01".
        if (line.rfind(head, 0) == 0 && std::istringstream(line.substr(head.size())) >> area.x >> area.y >> area.width >> area.height)
            return area;
    }
    return std::nullopt;
}

// A field of /proc/PID/status, given there in KiB, in MB (10^6 bytes).
double megabytes(const std::string& status, const std::string& field)
{
    // Example: "VmRSS:   51200 kB" parses as 51200 (atof skips the spaces and stops at " kB"),
    // giving 51200 * 1024 / 1e6 = 52.43 MB. A missing field or an empty status gives 0.
    const std::size_t at = status.find(field + ":");
    return at == std::string::npos ? 0 : std::atof(status.c_str() + at + field.size() + 1) * 1024 / 1e6;
}

}  // namespace

std::optional<MainPage> lay_out_main_page()
{
    const TempFolder temp;
    const fs::path png = temp / "main.png";
    // The reported rects are in page coordinates; later they are shifted by the window's origin on
    // screen.
    const ProcessResult shot = run_process({PAGE_SHOT, "--width", "722", "--height", "500", "--resources", PAGES_FOLDER,
                                            "--rect", "#play-button", "--rect", "#close_box", "--rect", "#slider0",
                                            "--out", png.string(), std::string(PAGES_FOLDER) + "/DEFAULT.html"});
    MainPage page{Picture::load(png), {}, {}, {}};
    const std::optional<Area> play = parse_rect(shot.output, "#play-button");
    const std::optional<Area> close = parse_rect(shot.output, "#close_box");
    const std::optional<Area> slider = parse_rect(shot.output, "#slider0");
    // Any missing part, a failed exit or an empty picture gives none, even if the other parts
    // parsed.
    if (shot.exit_code != 0 || page.picture.empty() || !play || !close || !slider)
        return std::nullopt;
    page.play_button = *play;
    page.close_box = *close;
    page.slider = *slider;
    return page;
}

RunningCut::~RunningCut()
{
    // `close` sets `m_pid` to -1 only after it has reaped cut, so a live pid is left here only
    // when cut was not seen to end.
    stop_process(m_pid);
}

std::optional<StartTimes> RunningCut::start()
{
    // Only events logged after this position are scanned, so windows of earlier runs in the series
    // are skipped.
    const std::size_t from = m_desktop.windows.size();
    // Taken before the spawn, so process creation counts in both figures.
    const Clock::time_point spawned = Clock::now();
    m_pid = start_process({CUT_PROGRAM}, m_home / "cut.log");
    if (m_pid <= 0)
        return std::nullopt;
    std::optional<Clock::time_point> mapped;
    const std::optional<Clock::time_point> painted = first_seen([&] {
        // Once the window is found, later polls only compare pixels.
        if (!mapped) {
            for (const WindowEvent& event : m_desktop.windows.events(from)) {
                if (event.kind == WindowEvent::mapped && event.pid == m_pid && event.title == main_title) {
                    mapped = event.time;
                    m_window = event.window;
                    break;
                }
            }
        }
        // Painted means every play-button pixel is within 16 per channel of the reference; the
        // time is the first 2 ms poll at which that held.
        return mapped && differing(m_page.play_button, 16) == 0;
    });
    if (!painted) {
        std::fprintf(stderr, "cut's main window did not show its page; see %s\n", (m_home / "cut.log").c_str());
        return std::nullopt;
    }
    // `mapped` is always set here, because the condition needs it to return true.
    return StartTimes{seconds_between(spawned, *mapped), seconds_between(spawned, *painted)};
}

long RunningCut::differing(const Area& part, int tolerance) const
{
    const Area window = window_area(m_window);
    // With no window found, every pixel counts as differing, e.g. 800 for a 40x20 part, so waits
    // for a match keep waiting.
    if (window.width == 0)
        return part.width * part.height;
    return Picture::screen(part.moved(window.x, window.y)).differing(m_page.picture.crop(part), tolerance);
}

bool RunningCut::load_box_came_and_went(std::size_t from) const
{
    std::optional<unsigned long> box;
    for (const WindowEvent& event : m_desktop.windows.events(from)) {
        // Tracks the first cut window titled "... %" after `from`. It is true only once that same
        // window is unmapped or destroyed.
        if (!box && event.kind == WindowEvent::mapped && event.pid == m_pid && event.title.ends_with(" %"))
            box = event.window;
        else if (box && event.window == *box && (event.kind == WindowEvent::unmapped || event.kind == WindowEvent::destroyed))
            return true;
    }
    return false;
}

std::optional<double> RunningCut::drop(const fs::path& file)
{
    const Area main = window_area(m_window);
    const Drop drop = drop_from_helper(m_desktop.windows, DRAG_SOURCE, file, main.centre_x(), main.centre_y(),
                                       m_home / "drag-source.log");
    // The waveform counts as drawn when over 0.2 of the slider differs by more than 48 per
    // channel. For example, a 300x40 slider has 12000 pixels, so over 2400 must differ.
    const long slider_pixels = static_cast<long>(m_page.slider.width) * m_page.slider.height;
    const std::optional<Clock::time_point> drawn = drop.taken ? first_seen([&] {
        return load_box_came_and_went(drop.windows_at_release) && differing(m_page.slider, 48) > waveform_share * slider_pixels;
    }) : std::nullopt;
    if (!drawn) {
        std::fprintf(stderr, "the dropped file's waveform was not drawn; the drag helper told:\n%s\n", drop.told.c_str());
        return std::nullopt;
    }
    // Timed from the button release, not from the start of the drag.
    return seconds_between(drop.released, *drawn);
}

Memory RunningCut::memory() const
{
    const std::string status = read_file("/proc/" + std::to_string(m_pid) + "/status");
    return {megabytes(status, "VmRSS"), megabytes(status, "VmHWM")};
}

bool RunningCut::close()
{
    const Area window = window_area(m_window);
    // The close box's page rect is moved by the window origin, and its centre is clicked.
    const Area button = m_page.close_box.moved(window.x, window.y);
    run_xdotool({"mousemove", std::to_string(button.centre_x()), std::to_string(button.centre_y()), "click", "1"});
    int status = -1;
    // `waitpid` with `WNOHANG` is polled for up to 30 s; reaping also collects the exit status.
    const bool ended = first_seen([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, std::chrono::seconds(30)).has_value();
    if (!ended)
        return false;
    m_pid = -1;
    // A death by signal or a nonzero exit gives false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
