// Times cut as a user feels it against its peers, in one run, and prints the figures, ratios
// and targets: the start to the first painted main window (against the sox tool starting and
// ending, a floor, and the peer editor Audacity's start to its first window when it is on
// PATH), a dropped 20-minute MP3 to its waveform drawn (against the engine's own analysis of
// the file through engine_cli), and cut's resident memory with that file loaded.
//
// Everything runs on a private desktop (Xvfb with openbox, a PulseAudio server, a session bus).
// Each program has a home of its own, kept across its runs: the first run of each series is not
// counted (it fills the file cache and does a program's first-start work), so the figures are
// those of a user's everyday start. A Release build gives the figures that count.

#include "app_bench_cut.h"
#include "app_bench_figures.h"
#include "app_bench_peers.h"

#include "app/views/commands.h"
#include "base/text_convert.h"
#include "support/process.h"

#include <cstdio>

namespace {

constexpr int start_runs = 7;
constexpr int sox_runs = 11;
constexpr int audacity_runs = 5;
constexpr int drop_runs = 7;

constexpr double start_target_seconds = 0.25;
constexpr double start_target_share_of_peer = 0.1;
constexpr double drop_target_ratio = 1.15;
constexpr double memory_target_mb = 80;

// Repeats the measurement after one run that is not counted; the figures, none when a run failed.
template <class Measure>
std::optional<std::vector<double>> repeated(int runs, Measure measure)
{
    std::vector<double> figures;
    for (int run = 0; run <= runs; ++run) {
        const std::optional<double> figure = measure();
        if (!figure)
            return std::nullopt;
        if (run > 0)
            figures.push_back(*figure);
    }
    return figures;
}

struct Measured {
    std::vector<double> start_mapped, start_painted, sox, audacity_first, audacity_main, drop, engine, resident, peak;
    std::string audacity_first_title;
};

bool measure_start(const PrivateDesktop& desktop, const MainPage& page, Measured& measured)
{
    std::printf("starting cut %d times...\n", start_runs + 1);
    const ProgramHome cut_home;
    const std::optional<std::vector<double>> painted = repeated(start_runs, [&]() -> std::optional<double> {
        RunningCut cut(desktop, page, cut_home);
        const std::optional<StartTimes> times = cut.start();
        if (!times)
            return std::nullopt;
        if (!cut.close())
            std::fprintf(stderr, "cut did not end cleanly by its close button\n");
        measured.start_mapped.push_back(times->mapped);
        return times->painted;
    });
    if (!painted)
        return false;
    measured.start_mapped.erase(measured.start_mapped.begin());
    measured.start_painted = *painted;

    std::printf("starting sox %d times...\n", sox_runs + 1);
    const std::optional<std::vector<double>> sox = repeated(sox_runs, sox_start_and_exit);
    if (!sox)
        return false;
    measured.sox = *sox;

    if (!on_path("audacity"))
        return true;
    std::printf("starting audacity %d times...\n", audacity_runs + 1);
    const ProgramHome audacity_home;
    const std::optional<std::vector<double>> first = repeated(audacity_runs, [&]() -> std::optional<double> {
        const std::optional<AudacityStart> start = audacity_start(desktop);
        if (!start)
            return std::nullopt;
        measured.audacity_first_title = start->first_title;
        measured.audacity_main.push_back(start->main_window);
        return start->first_window;
    });
    if (!first) {
        std::fprintf(stderr, "audacity did not show its project window\n");
        measured.audacity_main.clear();
        return true;
    }
    measured.audacity_main.erase(measured.audacity_main.begin());
    measured.audacity_first = *first;
    return true;
}

bool measure_drop(const PrivateDesktop& desktop, const MainPage& page, Measured& measured)
{
    const TempFolder media;
    const std::string mp3 = (media / "twenty minutes.mp3").string();
    std::printf("making a 20-minute stereo 44.1 kHz MP3...\n");
    if (run_process({"sox", "-n", "-r", "44100", "-c", "2", mp3, "synth", "1200", "sine", "300-3000", "vol", "0.5"}).exit_code != 0)
        return false;
    const std::string analyze = wide_to_narrow(analyze_command(narrow_to_wide(mp3)));
    std::printf("dropping it on cut and analysing it with engine_cli, %d times each...\n", drop_runs + 1);
    const ProgramHome cut_home;
    for (int run = 0; run <= drop_runs; ++run) {
        RunningCut cut(desktop, page, cut_home);
        const std::optional<double> drop = cut.start() ? cut.drop(mp3) : std::nullopt;
        if (!drop)
            return false;
        const Memory memory = cut.memory();
        if (!cut.close())
            std::fprintf(stderr, "cut did not end cleanly by its close button\n");
        const std::optional<double> engine = engine_cli_command(analyze);
        if (!engine)
            return false;
        if (run == 0)
            continue;
        measured.drop.push_back(*drop);
        measured.engine.push_back(*engine);
        measured.resident.push_back(memory.resident_mb);
        measured.peak.push_back(memory.peak_mb);
    }
    return true;
}

std::vector<Row> rows(const Measured& measured)
{
    const double painted = median(measured.start_painted);
    const double sox = median(measured.sox);
    std::vector<Row> table;
    table.push_back({"start to the main window mapped", with_unit(median(measured.start_mapped), "s"), "-", {}, "-", {}});
    table.push_back({"start to the main window painted", with_unit(painted, "s"), "sox " + with_unit(sox, "s"),
                     painted / sox, "< " + with_unit(start_target_seconds, "s"), painted < start_target_seconds});
    if (measured.audacity_first.empty()) {
        table.push_back({"start against the peer editor's first window", with_unit(painted, "s"),
                         on_path("audacity") ? "audacity: no window" : "audacity: not installed", {}, "< 0.1 x peer", {}});
    } else {
        const double first = median(measured.audacity_first);
        const double main = median(measured.audacity_main);
        table.push_back({"start against the peer editor's first window", with_unit(painted, "s"),
                         "audacity " + with_unit(first, "s"), painted / first, "< 0.1 x peer",
                         painted < start_target_share_of_peer * first});
        table.push_back({"start against the peer editor's main window", with_unit(painted, "s"),
                         "audacity " + with_unit(main, "s"), painted / main, "-", {}});
    }
    const double drop = median(measured.drop);
    const double engine = median(measured.engine);
    table.push_back({"20-minute MP3 dropped to waveform drawn", with_unit(drop, "s"), "engine_cli " + with_unit(engine, "s"),
                     drop / engine, "<= 1.15 x peer", drop <= drop_target_ratio * engine});
    const double resident = median(measured.resident);
    table.push_back({"resident memory, file loaded (VmRSS)", with_unit(resident, "MB"), "-", {},
                     "< " + with_unit(memory_target_mb, "MB"), resident < memory_target_mb});
    table.push_back({"peak resident memory (VmHWM)", with_unit(median(measured.peak), "MB"), "-", {}, "-", {}});
    return table;
}

}  // namespace

int main()
{
    std::printf("app_bench: cut against its peers; each figure is the median of the runs after a first one\n");
    // Other work on the machine slows every program measured; the load tells how busy it was.
    std::printf("load average at the start: %s", read_file("/proc/loadavg").c_str());
    const PrivateDesktop desktop;
    if (!desktop.ready()) {
        std::fprintf(stderr, "no private desktop (Xvfb, openbox, pulseaudio, dbus-daemon)\n");
        return 1;
    }
    const std::optional<MainPage> page = lay_out_main_page();
    if (!page) {
        std::fprintf(stderr, "page_shot did not draw the main page\n");
        return 1;
    }
    Measured measured;
    if (!measure_start(desktop, *page, measured) || !measure_drop(desktop, *page, measured))
        return 1;

    std::printf("load average at the end: %s\nruns:\n", read_file("/proc/loadavg").c_str());
    print_runs("cut start to window mapped", measured.start_mapped, "s");
    print_runs("cut start to window painted", measured.start_painted, "s");
    print_runs("sox start and exit", measured.sox, "s");
    if (!measured.audacity_first.empty()) {
        print_runs("audacity start to \"" + measured.audacity_first_title + "\"", measured.audacity_first, "s");
        print_runs("audacity start to \"Audacity\"", measured.audacity_main, "s");
    } else {
        std::printf("  audacity: %s\n", on_path("audacity") ? "no window" : "not installed");
    }
    print_runs("cut drop to waveform", measured.drop, "s");
    print_runs("engine_cli analysis", measured.engine, "s");
    print_runs("cut VmRSS with the file loaded", measured.resident, "MB");
    print_runs("cut VmHWM with the file loaded", measured.peak, "MB");
    std::printf("\n");
    print_table(rows(measured));
    return 0;
}
