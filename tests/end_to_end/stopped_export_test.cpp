// An export stopped with the export box's Cancel while it runs: the program goes on, leaves no
// file behind, and the same export done again writes the whole file.

#include "cut_flow.h"
#include "media.h"

#include "support/process.h"

#include <sys/wait.h>

namespace {

class StoppedExport : public CutFlow {
protected:
    void SetUp() override
    {
        CutFlow::SetUp();
        make_rising_tone(file, 300);
    }

    // Still running: not ended (nor reaped, so that its exit status stays to be read).
    bool cut_running() const
    {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(cut()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }

    const fs::path file = folder() / "five minutes.wav";
};

TEST_F(StoppedExport, CancelInTheExportBoxLeavesTheProgramRunningAndTheSameExportAgainWritesTheWholeFile)
{
    ASSERT_NO_FATAL_FAILURE(start_cut());
    ASSERT_NO_FATAL_FAILURE(open_with_chooser(file));
    const int full = 300000;
    ASSERT_TRUE(loaded(loaded_look(file.filename().string(), default_selection(full / 1000.0))));

    // All of the file selected, so that the export runs for a while: the start typed, then the
    // longest length (each digit typed is held within the field's bounds at once).
    const int length = full - 1;
    for (const auto& [field, digits] : {std::pair{"#start_time", "000000000"}, std::pair{"#length_time", "000459999"}}) {
        const Area area = on_screen(field);
        click_at(area.x + 4, area.centre_y());
        xdotool({"type", "--delay", "20", digits});
    }
    xdotool({"key", "Tab"});
    const auto look = [&](int shown) { return loaded_look(file.filename().string(), {0, shown, full}); };
    ASSERT_TRUE(shows("#length_time", {look(length), look(length - 1), look(length - 9), look(length - 59999)}));

    // The export to MP3 stopped with the export box's Cancel while it runs.
    fs::create_directories(folder() / "out");
    const fs::path typed = folder() / "out" / "all of it";
    const fs::path written = typed.string() + ".mp3";
    const std::size_t shown_before = desktop().bus.shown_items().size();
    const std::size_t from = export_with_chooser(2, typed);
    const std::optional<WindowEvent> box = wait_for_progress_box(from);
    ASSERT_TRUE(box);
    const Area cancel = in_box("EXPORTBOX.html", window_area(box->window), "#cancel-button");
    // Clicked at once (the export is over within seconds), and again while the box stays: a
    // click before the box takes input goes nowhere.
    bool gone = false;
    for (int attempt = 0; attempt < 12 && !gone; ++attempt) {
        click_at(cancel.centre_x(), cancel.centre_y());
        gone = wait_until_gone(box->window, from, std::chrono::seconds(5));
    }
    EXPECT_TRUE(gone) << "the export box stays";

    // The program goes on, back at its main window; the stopped export left nothing behind
    // and showed nothing in the file manager.
    EXPECT_TRUE(wait_for_focus(main_window_id()));
    ASSERT_TRUE(cut_running()) << "cut ended with " << cut_exit_status();
    keep("stopped");
    EXPECT_TRUE(fs::is_empty(folder() / "out"));
    EXPECT_EQ(desktop().bus.shown_items().size(), shown_before);

    // The same export again, to the same name, runs to its end.
    export_with_chooser(2, typed);
    EXPECT_TRUE(exported(written)) << "not shown in the file manager";
    ASSERT_TRUE(fs::exists(written));
    const Probe probed = probe(written);
    EXPECT_EQ(probed.codec, "mp3");
    EXPECT_NEAR(probed.duration, length / 1000.0, 1152 / 44100.0) << "seconds";
    keep("exported again");
    EXPECT_EQ(close_cut(), 0);
}

}  // namespace
