// The export box's Cancel, clicked or pressed as Escape, while a long WAV export replaces an
// existing file: the engine finishes the replacement before it answers the stop, so the export
// is whole and the program shows it as any finished export, in the file manager. A Cancel as the
// export begins stops it: the old file stays and nothing is shown. The engine is held at each
// moment (support/open_hold.h) until the Cancel has reached it, so every press meets it there.

#include "cut_flow.h"
#include "media.h"

#include "support/eventually.h"
#include "support/open_hold.h"
#include "support/process.h"
#include "support/thread_state.h"

#include <glib.h>

#include <algorithm>

namespace {

class LateCancel : public CutFlow {
protected:
    void SetUp() override
    {
        CutFlow::SetUp();
        make_rising_tone(file, 480);
    }

    // Answers the question whether to replace the existing output with OK.
    void replace(std::size_t from)
    {
        const std::optional<WindowEvent> question = wait_for_window("Veltrano Rud", from);
        ASSERT_TRUE(question);
        ASSERT_TRUE(wait_for_focus(question->window));
        const Area ok = in_box("MESSAGEBOX.html", window_area(question->window), "#ok-button");
        click_at(ok.centre_x(), ok.centre_y());
        ASSERT_TRUE(wait_until_gone(question->window, from));
    }

    // Message boxes of cut mapped between the window log's positions (to its end without one).
    std::size_t messages_between(std::size_t from, std::optional<std::size_t> to = std::nullopt) const
    {
        const std::vector<WindowEvent> events = desktop().windows.events(from);
        const std::size_t count = to ? std::min(*to - from, events.size()) : events.size();
        return std::count_if(events.begin(), events.begin() + static_cast<long>(count), [&](const WindowEvent& event) {
            return event.kind == WindowEvent::mapped && event.pid == cut() && event.title == "Veltrano Rud";
        });
    }

    static bool temporary_file_left(const fs::path& folder)
    {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().starts_with("vlcuttemp"))
                return true;
        return false;
    }

    const fs::path file = folder() / "eight minutes.wav";
};

TEST_F(LateCancel, ACancelWhileTheExportReplacesTheOldFileShowsItFinishedOneBeforeKeepsTheOldFile)
{
    if (const auto missing = OpenHold::unavailable())
        GTEST_SKIP() << *missing;
    ASSERT_NO_FATAL_FAILURE(start_cut());
    ASSERT_NO_FATAL_FAILURE(open_with_chooser(file));
    const Selection selection = default_selection(480);
    ASSERT_TRUE(loaded(loaded_look(file.filename().string(), selection)));
    const double length = (selection.end - selection.start) / 1000.0;

    const fs::path out = folder() / "out";
    fs::create_directories(out);
    const fs::path typed = out / "piece";
    const fs::path written = typed.string() + ".wav";
    gchar* uri = g_filename_to_uri(written.c_str(), nullptr, nullptr);
    const std::string written_uri = uri;
    g_free(uri);
    std::size_t shown = desktop().bus.shown_items().size();
    std::size_t after_last = desktop().windows.size();

    struct Case {
        const char* press;   // "Cancel": the box's button clicked; "Escape": the key
        bool replacing;      // else as the export begins
    };
    const Case cases[] = {{"Cancel", false}, {"Cancel", true}, {"Escape", false}, {"Escape", true}};
    for (int round = 1; round <= 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.press) + (c.replacing ? " while the old file is replaced" : " as the export begins") +
                         ", round " + std::to_string(round));
            write_file(written, "old contents");
            fs::permissions(written, fs::perms(0644));
            // The export makes its temporary file in the output's folder (0600, unnamed where the
            // file system allows it); the replacement gives it the old file's permissions and a
            // name, then opens it to flush it to disk.
            OpenHold hold(out, [&](const fs::path& opened, mode_t mode) {
                return c.replacing ? opened.filename().string().starts_with("vlcuttemp") && mode == 0644 : mode == 0600;
            });

            const std::size_t from = export_with_chooser(4, typed);
            ASSERT_NO_FATAL_FAILURE(replace(from));
            const std::optional<WindowEvent> box = wait_for_progress_box(from);
            ASSERT_TRUE(box);
            // The last export showed no message, and nothing in the file manager besides what
            // it was owed: this one could only begin once that one had ended.
            EXPECT_EQ(messages_between(after_last, from), 0u) << "a message came";
            EXPECT_EQ(desktop().bus.shown_items().size(), shown);
            const std::optional<pid_t> held = hold.wait_until_held();
            ASSERT_TRUE(held) << "the export did not come to the moment";

            // Pressed once the box shows its page and has the keyboard.
            const Area area = window_area(box->window);
            const PageShot look{"EXPORTBOX.html", area.width, area.height, {}, {}};
            const PageShot without_button{"EXPORTBOX.html", area.width, area.height, {{">Cancel<", "><"}}, {}};
            const Area cancel = take_page_shot(look, {"#cancel-button"}).areas.at("#cancel-button").value_or(Area{});
            ASSERT_TRUE(shows(cancel, {take_page_shot(look).picture, take_page_shot(without_button).picture}, area));
            ASSERT_TRUE(wait_for_focus(box->window));
            if (std::string(c.press) == "Cancel")
                click_at(area.x + cancel.centre_x(), area.y + cancel.centre_y());
            else
                xdotool({"key", "Escape"});
            // The stop has reached the held task: cut's main thread waits for the lock that the
            // replacement holds, or has signalled the task's thread. Then the task goes on.
            const bool reached = eventually([&] {
                return c.replacing ? waits_for_mutex_held_by(cut(), cut(), *held) : has_signal_pending(cut(), *held);
            });
            hold.release();
            ASSERT_TRUE(reached) << "the " << c.press << " did not reach the export";
            EXPECT_TRUE(wait_until_gone(box->window, from)) << "the export box stays";
            EXPECT_TRUE(wait_for_focus(main_window_id()));

            if (c.replacing) {
                // Shown as finished: the file manager shows the new file, which is whole.
                EXPECT_TRUE(eventually([&] { return desktop().bus.shown_items().size() > shown; })) << "not shown in the file manager";
                ASSERT_EQ(desktop().bus.shown_items().size(), shown + 1);
                EXPECT_EQ(desktop().bus.shown_items().back(), written_uri);
                ++shown;
                const Probe probed = probe(written);
                EXPECT_EQ(probed.codec, "pcm_s16le");
                EXPECT_NEAR(probed.duration, length, 1 / 44100.0) << "seconds";
            } else {
                EXPECT_EQ(read_file(written), "old contents");
            }
            EXPECT_TRUE(eventually([&] { return !temporary_file_left(out); })) << "a temporary file stays";
            after_last = desktop().windows.size();
            keep(std::string(c.press) + (c.replacing ? " replacing" : " beginning"));
        }
    }
    EXPECT_EQ(close_cut(), 0);
    EXPECT_EQ(messages_between(after_last), 0u) << "a message came";
    EXPECT_EQ(desktop().bus.shown_items().size(), shown);
}

}  // namespace
