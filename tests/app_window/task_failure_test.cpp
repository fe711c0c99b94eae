// A task that fails on the real main window: its progress box is gone from the screen before
// the message about the failure shows, and the message box, whatever its text, is centred over
// the main window. The message's picture is kept as artefacts/failure_message_<case>.png.

#include "main_window.h"
#include "shown_windows.h"

#include "platform/ui/file_chooser.h"
#include "platform/ui/thread_timer.h"
#include "support/display/gtk_display.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>

namespace {

// Answers the open and save choosers from a queue.
class answering_chooser : public ui::FileChooser {
public:
    answering_chooser() { ui::set_file_chooser(this); }
    ~answering_chooser() override { ui::set_file_chooser(nullptr); }
    std::deque<std::filesystem::path> answers;

    std::optional<ui::ChosenFile> Choose(const ui::FileChooserRequest&) override
    {
        if (answers.empty())
            return std::nullopt;
        const ui::ChosenFile chosen{answers.front().wstring(), 1};
        answers.pop_front();
        return chosen;
    }
};

// What the screen showed when the first message box came up, and where the box went.
struct message_seen {
    bool seen = false;
    std::size_t progress_boxes = 0;
    ui::Rect box;
};

bool centred(const ui::Rect& box, const ui::Rect& over)
{
    // The window manager's title bar moves the outer box's centre by half its height.
    return std::abs((box.left + box.right) - (over.left + over.right)) / 2 <= 16 &&
           std::abs((box.top + box.bottom) - (over.top + over.bottom)) / 2 <= 16;
}

// Clicks the page's button; once the message box that follows is up, notes whether a progress
// box is up with it, lets the box settle centred over the main window (for a while at most),
// keeps a picture and closes the box.
message_seen click_until_message(main_window& window, const wchar_t* button, const std::string& shot)
{
    message_seen what;
    gint64 limit = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
    const unsigned watch = ui::SetTimer(10, [&](unsigned self) {
        const std::vector<shown_window> boxes = shown_message_boxes();
        const bool late = g_get_monotonic_time() > limit;
        if (boxes.empty()) {
            if (late)
                ui::KillTimer(self);
            return;
        }
        if (!what.seen) {
            what = {true, shown_progress_boxes().size(), boxes.front().outer};
            limit = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
        }
        what.box = boxes.front().outer;
        if (!centred(what.box, window.frame().GetWindowRect()) && !late)
            return;
        ui::KillTimer(self);
        keep_screen(window.frame().GetWindowRect(), shot);
        gtk_window_close(GTK_WINDOW(boxes.front().widget));
    });
    const html::element target = window.frame().View().page().root().find_first("id", button);
    target.send_event(html::button_click, 0, target);
    ui::KillTimer(watch);
    return what;
}

std::filesystem::path long_name(const std::filesystem::path& folder, const std::string& extension)
{
    // 150 characters without a blank.
    std::filesystem::path path = folder / std::string(40, 'x');
    while (path.string().size() + 20 + extension.size() < 150)
        path /= "Some_Long_Folder";
    std::filesystem::create_directories(path);
    path /= std::string(150 - path.string().size() - extension.size() - 1, 'n') + extension;
    return path;
}

TEST(TaskFailure, AFailedOpenShowsItsMessageCentredWithTheLoadBoxGone)
{
    TempFolder folder;
    const std::filesystem::path broken = long_name(folder.path(), ".mp3");
    ASSERT_EQ(broken.string().size(), 150u);
    std::ofstream(broken) << "not a sound";
    answering_chooser chooser;
    chooser.answers.push_back(broken);
    main_window window(400, 250);

    const message_seen what = click_until_message(window, L"browse-button", "failure_message_open.png");
    ASSERT_TRUE(what.seen) << "no message about the failed open";
    EXPECT_EQ(what.progress_boxes, 0u) << "the load box was still up";
    EXPECT_TRUE(centred(what.box, window.frame().GetWindowRect())) << what.box.left << "," << what.box.top;
}

TEST(TaskFailure, AFailedExportShowsItsMessageWithTheExportBoxGone)
{
    TempFolder folder;
    const std::filesystem::path sound = folder / "tone.wav";
    run_checked({"sox", "-n", "-r", "44100", "-c", "2", sound.string(), "synth", "4", "sine", "440"});
    answering_chooser chooser;
    chooser.answers = {sound, folder / "piece.mp3"};
    main_window window(400, 250);
    const html::element browse = window.frame().View().page().root().find_first("id", L"browse-button");
    browse.send_event(html::button_click, 0, browse);
    ASSERT_EQ(window.frame().View().page().root().find_first("id", L"input_file").attribute_or("file", L""), sound.wstring());
    // The engine cannot read the input any more when the export starts.
    std::filesystem::remove(sound);

    const message_seen what = click_until_message(window, L"go-button", "failure_message_export.png");
    ASSERT_TRUE(what.seen) << "no message about the failed export";
    EXPECT_EQ(what.progress_boxes, 0u) << "the export box was still up";
    EXPECT_TRUE(centred(what.box, window.frame().GetWindowRect())) << what.box.left << "," << what.box.top;
}

}  // namespace
