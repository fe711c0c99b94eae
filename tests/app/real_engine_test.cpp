// The controller over the real engine, on a real GLib main loop.
#include "app/controller/app_controller.h"
#include "app/controller/task_manager_port.h"
#include "support/main_loop.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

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

}  // namespace
