// The controller over the real engine, on a real GLib main loop.
#include "app/controller/app_controller.h"
#include "app/controller/task_manager_port.h"
#include "app/settings/settings_manager.h"
#include "app/views/commands.h"
#include "support/decoded_audio.h"
#include "support/eventually.h"
#include "support/main_loop.h"
#include "support/open_hold.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/thread_state.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <set>
#include <thread>

namespace {

TEST(RealEngineTest, AnalysingAGeneratedFileEndsLoadedWithItsDurationAndWaveform)
{
    TempFolder folder;
    const auto file = folder / "two seconds.wav";
    run_checked({"sox", "-n", "-r", "44100", "-c", "2", file.string(), "synth", "2", "sine", "440"});

    task_manager_port engine;
    app_controller controller(engine);
    std::optional<bool> loaded;
    double duration = 0;
    std::size_t peaks = 0;
    controller.register_ui_handler_loaded_file([&](bool ok) { loaded = ok; });
    controller.register_ui_handler_full_time([&](double seconds) { duration = seconds; });
    controller.register_ui_handler_waveform([&](const WaveformPeaks& waveform) { peaks = waveform.size(); });

    ASSERT_TRUE(controller.execute(L"analyze \"" + file.wstring() + L"\" 0 0 670"));
    EXPECT_TRUE(run_until([&] { return loaded.has_value(); })) << "the load did not end";

    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(*loaded);
    EXPECT_DOUBLE_EQ(duration, 2.0);
    EXPECT_EQ(peaks, 670u);
}

// How loud a 16-bit stereo recording of a sine of amplitude 0.5 is around the second: its
// loudest sample over 20 ms, 1 for the sine as it is.
double level_at(const std::vector<std::int16_t>& samples, double second)
{
    const auto rate = 44100.0;
    const auto from = static_cast<std::size_t>(std::max(0.0, second - 0.01) * rate) * 2;
    const std::size_t to = std::min(samples.size(), static_cast<std::size_t>((second + 0.01) * rate) * 2);
    int most = 0;
    for (std::size_t at = from; at < to; ++at)
        most = std::max(most, std::abs(int(samples[at])));
    return most / 16384.0;
}

// Every choice from the two fade lists (0 to 10 s each) on selections from under a second to
// beyond ten: the fade piece keeps the two apart, so the engine's fade effect takes every one of
// them, and from two whole seconds on each fade chosen stays. Each piece runs once.
TEST(RealEngineTest, EveryChoiceOfFadesOnAnySelectionIsTakenByTheEngine)
{
    TempFolder folder;
    const auto input = folder / "tone.wav";
    run_checked({"sox", "-n", "-r", "8000", "-c", "1", "-b", "16", input.string(), "synth", "13", "sine", "440"});
    const auto output = folder / "out.wav";

    task_manager_port engine;
    std::set<std::wstring> run;
    for (const int length_ms : {500, 1000, 1900, 2000, 2500, 3000, 3500, 5900, 10900}) {
        const trim_piece trim = make_trim_piece(1000, 1000 + length_ms);
        const int whole_seconds = length_ms / 1000;
        for (int fade_in = 0; fade_in <= 10; ++fade_in) {
            for (int fade_out = 0; fade_out <= 10; ++fade_out) {
                SCOPED_TRACE(testing::Message() << length_ms << " ms, fades " << fade_in << " and " << fade_out);
                const std::wstring fade = fade_piece(fade_in, fade_out, trim.length);
                int in = 0, out = 0;
                if (!fade.empty()) {
                    ASSERT_EQ(std::swscanf(fade.c_str(), L"fade q %d %*f %d", &in, &out), 2);
                }
                EXPECT_LE(in + out, whole_seconds);
                // (The halving gives a fade-in also to a selection whose fade-in was 0.)
                if (whole_seconds >= 2) {
                    EXPECT_TRUE(fade_in == 0 || in > 0);
                    EXPECT_EQ(out > 0, fade_out > 0);
                }
                if (!run.insert(fade).second)
                    continue;
                ASSERT_EQ(engine.execute_command(edit_command(L"", input.wstring(), output_options(output.wstring(), main_settings()), trim.text, fade)), 0);
                ASSERT_TRUE(eventually([&] { return engine.state() == engine_idle; })) << "the export did not end";
                EXPECT_EQ(engine.status_text(), L"success") << fade;
            }
        }
    }
}

// Fades that do not fit the selection's whole seconds, as they sound: the fade-in halves them,
// the fade-out has the rest; nothing is told.
TEST(RealEngineTest, FadesThatDoNotFitTheSelectionAreShortenedToFitIt)
{
    TempFolder folder;
    const auto input = folder / "tone.wav";
    run_checked({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", input.string(), "synth", "10", "sine", "440", "vol", "0.5"});

    struct Case {
        int length_ms, fade_in, fade_out;
        double heard_in, heard_out;  // seconds of each fade in the file, 0 for none
    };
    const Case cases[] = {
        {6000, 3, 2, 3, 2},   // they fit
        {3500, 3, 2, 1, 2},   // the fade-in halves the 3 whole seconds
        {2500, 2, 2, 1, 1},   // a fade-out of 2 s would begin inside the 1 s fade-in
        {2500, 3, 3, 1, 1},   // one of 3 s would begin before the selection
        {5900, 1, 10, 2, 3},
        {500, 1, 1, 0, 0},    // none under a second
    };
    task_manager_port engine;
    app_controller controller(engine);
    std::optional<bool> converted;
    std::wstring told;
    controller.register_ui_handler_converted_file([&](bool ok) { converted = ok; });
    controller.register_ui_handler_tell_user([&](const wchar_t* text, bool) {
        told = text;
        return true;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length_ms << " ms, fades " << c.fade_in << " and " << c.fade_out);
        const auto output = folder / ("out " + std::to_string(c.length_ms) + " " + std::to_string(c.fade_in) + ".wav");
        const trim_piece trim = make_trim_piece(1000, 1000 + c.length_ms);
        converted.reset();
        told.clear();
        ASSERT_TRUE(controller.execute(edit_command(volume_piece(1.0), input.wstring(), output_options(output.wstring(), main_settings()),
                                                    trim.text, fade_piece(c.fade_in, c.fade_out, trim.length))));
        ASSERT_TRUE(run_until([&] { return converted.has_value(); })) << "the export did not end";
        EXPECT_TRUE(*converted);
        EXPECT_EQ(told, L"");
        if (!*converted)
            continue;
        const std::vector<std::int16_t> samples = ffmpeg_samples(output);
        const double length = c.length_ms / 1000.0;
        EXPECT_NEAR(samples.size() / 2 / 44100.0, length, 0.001);
        // A quarter-sine fade is at sin(45 degrees) halfway; no fade is the sine at once.
        if (c.heard_in > 0)
            EXPECT_NEAR(level_at(samples, c.heard_in / 2), 0.707, 0.05) << "fade-in";
        else
            EXPECT_GT(level_at(samples, 0.01), 0.95) << "fade-in";
        if (c.heard_out > 0)
            EXPECT_NEAR(level_at(samples, length - c.heard_out / 2), 0.707, 0.05) << "fade-out";
        else
            EXPECT_GT(level_at(samples, length - 0.01), 0.95) << "fade-out";
    }
}

// An export over an existing file reset while the engine is held at one moment of it: as it
// begins (the stop ends it, and the old file stays), and as the finished export replaces the
// old file (the engine finishes the replacement before it answers the stop, and the new file
// is in place). The controller tells which: converted or not.
TEST(RealEngineTest, AResetExportEndsConvertedOnlyWhenTheStopFoundTheNewFileInPlace)
{
    if (const auto missing = OpenHold::unavailable())
        GTEST_SKIP() << *missing;
    TempFolder folder;
    const auto input = folder / "five seconds.wav";
    run_checked({"sox", "-n", "-r", "44100", "-c", "2", input.string(), "synth", "5", "sine", "440"});
    std::filesystem::create_directory(folder / "out");
    const auto output = folder / "out" / "old.wav";
    const std::wstring edit = L"edit \"" + input.wstring() + L"\" \"" + output.wstring() + L"\" trim 0.000000 5.000000";

    task_manager_port engine;
    app_controller controller(engine);
    std::optional<bool> converted;
    controller.register_ui_handler_converted_file([&](bool ok) { converted = ok; });
    const pid_t ui_thread = gettid();

    struct Case {
        const char* name;
        bool replacing;  // else held as the export begins
    };
    for (const Case c : {Case{"stopped as it begins", false}, Case{"reset while it replaces the old file", true}}) {
        SCOPED_TRACE(c.name);
        write_file(output, "old contents");
        std::filesystem::permissions(output, std::filesystem::perms(0644));
        converted.reset();
        // The export makes its temporary file in the output's folder (0600, unnamed where the file
        // system allows it); the replacement gives it the old file's permissions and a name, then
        // opens it to flush it to disk.
        OpenHold hold(folder / "out", [&](const std::filesystem::path& file, mode_t mode) {
            return c.replacing ? file.filename().string().starts_with("vlcuttemp") && mode == 0644 : mode == 0600;
        });
        ASSERT_TRUE(controller.execute(edit));
        const std::optional<pid_t> held = hold.wait_until_held();
        ASSERT_TRUE(held) << "the export did not come to the moment";

        // The reset holds this thread until the task has ended: another thread lets the held
        // open go on once the stop has reached the task (it waits for the lock that the
        // replacement holds, or it has signalled the task thread).
        bool reached = false;
        std::thread releaser([&] {
            reached = eventually([&] {
                return c.replacing ? waits_for_mutex_held_by(getpid(), ui_thread, *held)
                                   : has_signal_pending(getpid(), *held);
            });
            hold.release();
        });
        EXPECT_TRUE(controller.execute(L"reset"));
        releaser.join();
        EXPECT_TRUE(reached) << "the stop did not reach the held task";
        EXPECT_TRUE(run_until([&] { return converted.has_value(); })) << "the export did not end";

        EXPECT_EQ(converted, c.replacing);
        if (c.replacing)
            EXPECT_NEAR(std::atof(run_checked({"soxi", "-D", output.string()}).c_str()), 5.0, 1e-6);
        else
            EXPECT_EQ(read_file(output), "old contents");
        for (const auto& entry : std::filesystem::directory_iterator(folder / "out"))
            EXPECT_EQ(entry.path(), output) << "left behind";
    }
}

}  // namespace
