// The open and save choosers over the real main window, driven by real keys as a user types:
// a file opened and a piece exported through them leave no GTK critical message behind (the
// complaints check of every suite fails the test on one).

#include "main_window.h"
#include "shown_windows.h"

#include "platform/shell/recording_desktop.h"
#include "platform/ui/thread_timer.h"
#include "support/display/gtk_display.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/x_desktop.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The chooser of that title once it is shown and has the keyboard focus.
GtkWidget* focused_chooser(const std::string& title)
{
    for (const shown_window& window : shown_windows()) {
        if (window.title == title && gtk_window_is_active(GTK_WINDOW(window.widget)))
            return window.widget;
    }
    return nullptr;
}

bool chooser_shown(const std::string& title)
{
    for (const shown_window& window : shown_windows()) {
        if (window.title == title)
            return true;
    }
    return false;
}

// Clicks the page's button and, from inside the chooser it opens, types as a user does: the
// keys that bring up the entry, then the text and Return, again while the chooser stays.
void choose_by_keys(main_window& window, const wchar_t* button, const std::string& title,
                    const std::vector<std::string>& entry_keys, const std::string& text)
{
    int step = 0;
    int returns = 0;
    const gint64 limit = g_get_monotonic_time() + 120 * G_USEC_PER_SEC;
    const unsigned driver = ui::SetTimer(50, [&](unsigned self) {
        if (g_get_monotonic_time() > limit) {
            ui::KillTimer(self);
            ADD_FAILURE() << "the " << title << " chooser did not take the name";
            if (GtkWidget* chooser = focused_chooser(title))
                gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
            return;
        }
        GtkWidget* chooser = focused_chooser(title);
        if (step == 0 && chooser) {
            std::vector<std::string> keys{"key"};
            keys.insert(keys.end(), entry_keys.begin(), entry_keys.end());
            xdotool(keys);
            step = 1;
        } else if (step == 1 && chooser && GTK_IS_ENTRY(gtk_window_get_focus(GTK_WINDOW(chooser)))) {
            xdotool({"type", "--delay", "5", text});
            xdotool({"key", "Return"});
            step = 2;
        } else if (step == 2 && !chooser_shown(title)) {
            ui::KillTimer(self);
        } else if (step == 2 && chooser && ++returns % 20 == 0) {
            // The chooser takes a typed name once it has read the folder.
            xdotool({"key", "Return"});
        }
    });
    const html::element target = window.frame().View().page().root().find_first("id", button);
    target.send_event(html::button_click, 0, target);
    ui::KillTimer(driver);
}

TEST(Choosers, OpeningAndExportingThroughTheChoosersLeaveNoGtkCriticalMessage)
{
    TempFolder folder;
    const std::filesystem::path sound = folder / "tone.wav";
    run_checked({"sox", "-n", "-r", "44100", "-c", "2", sound.string(), "synth", "3", "sine", "440"});
    const std::filesystem::path piece = folder / "piece.wav";
    shell::ScopedRecordingDesktop desktop;
    {
        main_window window(300, 200);
        choose_by_keys(window, L"browse-button", "Open", {"ctrl+l"}, sound.string());
        ASSERT_EQ(window.frame().View().page().root().find_first("id", L"input_file").attribute_or("file", L""),
                  sound.wstring());
        choose_by_keys(window, L"go-button", "Save", {"alt+n", "ctrl+a"}, piece.string());
        EXPECT_TRUE(std::filesystem::exists(piece));
        // What the X server still sends after the choosers went is handled too.
        xdotool({"mousemove", "10", "10", "mousemove", "400", "300", "key", "Escape"});
        gdk_display_sync(gdk_display_get_default());
        ui::PumpMessages();
    }
    // A critical message of GTK fails the test through the complaints check of every suite.
}

}  // namespace
