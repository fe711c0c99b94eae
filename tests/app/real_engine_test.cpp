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

// What the help page tells of fades that do not fit the selection's whole seconds: the fade-in
// halves them, a fade-out longer than the selection is left out, and one that would begin
// inside the shortened fade-in fails the export.
TEST(RealEngineTest, FadesThatDoNotFitTheSelectionAreExportedAsTheHelpPageTells)
{
    TempFolder folder;
    const auto input = folder / "tone.wav";
    run_checked({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", input.string(), "synth", "10", "sine", "440", "vol", "0.5"});

    struct Case {
        int length_ms, fade_in, fade_out;
        bool exported;
        double heard_in, heard_out;  // seconds of each fade in the file, 0 for none
    };
    const Case cases[] = {
        {6000, 3, 2, true, 3, 2},    // they fit
        {3500, 3, 2, true, 1, 2},    // the fade-in halves the 3 whole seconds
        {500, 1, 1, true, 0, 0},     // none under two seconds; the fade-out is longer than the selection
        {5900, 1, 10, true, 2, 0},   // the fade-out is longer than the selection
        {2500, 2, 2, false, 0, 0},   // the fade-out would begin 0.5 s in, inside the 1 s fade-in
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
        const auto output = folder / ("out " + std::to_string(c.length_ms) + ".wav");
        const trim_piece trim = make_trim_piece(1000, 1000 + c.length_ms);
        converted.reset();
        told.clear();
        ASSERT_TRUE(controller.execute(edit_command(volume_piece(1.0), input.wstring(), output_options(output.wstring(), main_settings()),
                                                    trim.text, fade_piece(c.fade_in, c.fade_out, trim.length))));
        ASSERT_TRUE(run_until([&] { return converted.has_value(); })) << "the export did not end";
        EXPECT_EQ(*converted, c.exported);
        if (!c.exported) {
            EXPECT_FALSE(told.empty()) << "the failure was not told";
            continue;
        }
        const std::vector<std::int16_t> samples = ffmpeg_samples(output);
        const double length = c.length_ms / 1000.0;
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
        // The export writes a temporary file beside the output (created 0600); the replacement
        // gives it the old file's permissions, then opens it to flush it to disk.
        OpenHold hold(folder / "out", [&](const std::filesystem::path& file, mode_t mode) {
            return file.filename().string().starts_with("vlcuttemp") && (!c.replacing || mode == 0644);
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
