// The controller over the real engine, on a real GLib main loop.
#include "app/controller/app_controller.h"
#include "app/controller/task_manager_port.h"
#include "support/eventually.h"
#include "support/main_loop.h"
#include "support/open_hold.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/thread_state.h"

#include <gtest/gtest.h>

#include <unistd.h>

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

// An export over an existing file reset while the engine is held at one moment of it: as it
// begins (the stop ends it, and the old file stays), and as the finished export replaces the
// old file (the engine finishes the replacement before it answers the stop, and the new file
// is in place). The controller tells which: converted or not.
TEST(RealEngineTest, AResetExportEndsConvertedOnlyWhenTheStopFoundTheNewFileInPlace)
{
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
