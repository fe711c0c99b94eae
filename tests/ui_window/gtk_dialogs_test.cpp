/*
 * Drives the GTK dialogs from inside their own modal loops. Each test arms a timer with when_shown
 * and then calls the blocking dialog function. The timer finds the dialog among GTK's top-level
 * windows, copies what it shows into the test's locals and answers it with a response. The test
 * also kills the timer after the call returns, because the timer stays armed if the dialog never
 * appeared and it captures locals by reference. Two further tests check that Escape ends a modal
 * ui::Dialog with IDCANCEL and that the numeric locale stays C.
 */
#include "window_harness.h"

#include "support/process.h"
#include "support/temp_folder.h"

#include "platform/ui/dialog.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/message_box.h"
#include "platform/ui/thread_timer.h"

#include "base/text_convert.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

namespace {

// The shown top-level GTK window of the type, once it is on the screen.
GtkWidget* shown_window(GType type)
{
    // If several mapped windows of the type exist, the last one in GTK's list wins.
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        if (G_TYPE_CHECK_INSTANCE_TYPE(w->data, type) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
            found = GTK_WIDGET(w->data);
    }
    // The list holds no references of its own, so only the list is freed and the found widget
    // stays owned by GTK.
    g_list_free(windows);
    return found;
}

// Runs the action on the dialog of the type once it is shown, from a timer of the modal loop.
unsigned when_shown(GType type, std::function<void(GtkWidget*)> action)
{
    // Polls every 50 ms. The timer kills itself before running the action, so the action runs at
    // most once.
    return ui::SetTimer(50, [type, action](unsigned self) {
        if (GtkWidget* dialog = shown_window(type)) {
            ui::KillTimer(self);
            action(dialog);
        }
    });
}

TEST(GtkDialogsTest, FallbackMessageBoxShowsItsIconAndButtons)
{
    TestFrame frame;
    ASSERT_TRUE(frame.Create({100, 100, 822, 600}));
    frame.ShowWindow(ui::SW_SHOW);
    struct Case {
        unsigned type;
        GtkMessageType icon;
        bool has_cancel;
        GtkResponseType press;
        int expected;
    };
    // Each row gives the flags passed in, the icon expected, whether a Cancel button is expected,
    // the response pressed and the result expected. MB_OKCANCEL without an icon flag still shows
    // the warning icon, and closing an OK-only box (GTK_RESPONSE_DELETE_EVENT) answers IDOK.
    const std::vector<Case> cases = {
        {ui::MB_OK | ui::MB_ICONINFORMATION, GTK_MESSAGE_INFO, false, GTK_RESPONSE_OK, ui::IDOK},
        {ui::MB_OKCANCEL | ui::MB_ICONEXCLAMATION, GTK_MESSAGE_WARNING, true, GTK_RESPONSE_CANCEL, ui::IDCANCEL},
        {ui::MB_OKCANCEL, GTK_MESSAGE_WARNING, true, GTK_RESPONSE_OK, ui::IDOK},
        {ui::MB_OK, GTK_MESSAGE_WARNING, false, GTK_RESPONSE_DELETE_EVENT, ui::IDOK},
    };
    for (const Case& c : cases) {
        GtkMessageType icon = GTK_MESSAGE_OTHER;
        bool has_cancel = false;
        std::string text;
        const unsigned timer = when_shown(GTK_TYPE_MESSAGE_DIALOG, [&](GtkWidget* box) {
            gchar* shown = nullptr;
            // message-type lands in icon, and text arrives as a newly allocated copy that is freed
            // just below. A null text reads as empty.
            g_object_get(box, "message-type", &icon, "text", &shown, nullptr);
            text = shown ? shown : "";
            g_free(shown);
            // Cancel counts as present only if the dialog has a widget for GTK_RESPONSE_CANCEL.
            has_cancel = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL) != nullptr;
            gtk_dialog_response(GTK_DIALOG(box), c.press);
        });
        // Blocks in the box's modal loop, and during that loop the timer above fills icon,
        // has_cancel and text.
        EXPECT_EQ(ui::SystemMessageBox(&frame.view, L"File: a b.mp3 already exists.", L"Veltrano", c.type), c.expected);
        ui::KillTimer(timer);
        EXPECT_EQ(icon, c.icon) << c.type;
        EXPECT_EQ(has_cancel, c.has_cancel) << c.type;
        EXPECT_EQ(text, "File: a b.mp3 already exists.");
    }
}

// Four filters, with filter_index counted from 1: the value 2 selects the second filter, "MP3
// Files", which is what the save test expects to see first.
ui::FileChooserRequest export_request(const std::wstring& folder)
{
    ui::FileChooserRequest request;
    request.save = true;
    request.filters = {{L"iPhone Ringtones", {L"*.m4r"}}, {L"MP3 Files", {L"*.mp3"}}, {L"OGG Files", {L"*.ogg"}},
                       {L"WAV Files", {L"*.wav"}}};
    request.filter_index = 2;
    request.folder = folder;
    return request;
}

bool filter_matches(GtkFileFilter* filter, const char* name)
{
    // The same name goes into both the display name and the file name, so the filter's patterns
    // see it whichever field they test.
    GtkFileFilterInfo info{};
    info.contains = static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_DISPLAY_NAME | GTK_FILE_FILTER_FILENAME);
    info.display_name = name;
    info.filename = name;
    return gtk_file_filter_filter(filter, &info);
}

TEST(GtkDialogsTest, SaveChooserStartsAtTheFilterAndFolderAndAnswersTheChosenFilterWithoutAnOverwriteQuestion)
{
    TempFolder temp;
    write_file(temp / "out.wav", "RIFF");
    std::string first_filter, folder;
    bool asks_overwrite = true, matches_capitals = false, matches_other = true;
    unsigned responder = 0;
    const unsigned timer = when_shown(GTK_TYPE_FILE_CHOOSER_DIALOG, [&](GtkWidget* dialog) {
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        GtkFileFilter* shown = gtk_file_chooser_get_filter(chooser);
        first_filter = gtk_file_filter_get_name(shown);
        // SONG.MP3 matching *.mp3 shows that the pattern ignores letter case. song.mp4 must not
        // match.
        matches_capitals = filter_matches(shown, "SONG.MP3");
        matches_other = filter_matches(shown, "song.mp4");
        asks_overwrite = gtk_file_chooser_get_do_overwrite_confirmation(chooser);
        GSList* filters = gtk_file_chooser_list_filters(chooser);
        // Picks the fourth filter (zero-based 3, "WAV Files"), which the answer should report as
        // filter_index 4.
        gtk_file_chooser_set_filter(chooser, GTK_FILE_FILTER(g_slist_nth_data(filters, 3)));
        g_slist_free(filters);
        gtk_file_chooser_set_current_name(chooser, "out.wav");
        // The chooser takes the typed name once it has loaded its folder: Save is pressed until
        // it does, and the chooser is cancelled if it never does.
        responder = ui::SetTimer(200, [dialog, &folder, tries = 0](unsigned) mutable {
            if (folder.empty()) {
                gchar* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
                folder = current ? current : "";
                g_free(current);
            }
            // Tries 1 to 49 press Save, about every 200 ms for some ten seconds. The 50th cancels,
            // so Choose answers nothing and the ASSERT below fails.
            gtk_dialog_response(GTK_DIALOG(dialog), ++tries < 50 ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
        });
    });
    // out.wav already exists in the folder, so asks_overwrite shows whether the chooser was set to
    // question an accepted save.
    const auto chosen = ui::file_chooser().Choose(export_request(narrow_to_wide(temp.path().string())));
    ui::KillTimer(timer);
    ui::KillTimer(responder);
    EXPECT_EQ(first_filter, "MP3 Files");
    EXPECT_TRUE(matches_capitals);
    EXPECT_FALSE(matches_other);
    EXPECT_EQ(folder, temp.path().string());
    EXPECT_FALSE(asks_overwrite);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->path, narrow_to_wide((temp / "out.wav").string()));
    EXPECT_EQ(chosen->filter_index, 4);
}

TEST(GtkDialogsTest, OpenChooserCancelledAnswersNothing)
{
    ui::FileChooserRequest request;
    request.filters = {{L"Supported Files", {L"*.mp3", L"*.ogg", L"*.wav"}}};
    request.filter_index = 0;
    request.name = L"none";
    std::string filter;
    const unsigned timer = when_shown(GTK_TYPE_FILE_CHOOSER_DIALOG, [&](GtkWidget* dialog) {
        filter = gtk_file_filter_get_name(gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog)));
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    });
    // Cancelling makes Choose return an empty answer.
    EXPECT_FALSE(ui::file_chooser().Choose(request));
    ui::KillTimer(timer);
    EXPECT_EQ(filter, "Supported Files");
}

class EscapeBox : public ui::Dialog {
public:
    using ui::Dialog::Dialog;
    PaintedView view;

protected:
    ui::LRESULT WindowProc(unsigned message, ui::WPARAM wparam, ui::LPARAM lparam) override
    {
        // Returning -1 fails the box's creation when the child view cannot be made.
        if (message == ui::WM_CREATE)
            return view.CreateChild(*this) ? 0 : -1;
        // Focus moves on to the child view, so the test checks that Escape cancels the box even
        // while the view holds the keyboard focus.
        if (message == ui::WM_SETFOCUS)
            view.SetFocus();
        return DefWindowProc(message, wparam, lparam);
    }
};

TEST(GtkDialogsTest, EscapeTypedIntoABoxCancelsIt)
{
    TestFrame frame;
    ASSERT_TRUE(frame.Create({100, 100, 822, 600}));
    frame.ShowWindow(ui::SW_SHOW);
    EscapeBox box(&frame.view);
    int ticks = 0;
    // Ticks every 100 ms. At the fifth tick (about half a second) Escape is typed. At the
    // hundredth (about ten seconds) the box is ended with 99, so a lost key fails the comparison
    // instead of hanging.
    const unsigned timer = ui::SetTimer(100, [&](unsigned) {
        ++ticks;
        if (ticks == 5)
            run_process({"xdotool", "key", "Escape"});
        if (ticks == 100)
            box.EndDialog(99);
    });
    EXPECT_EQ(box.DoModal(), ui::IDCANCEL);
    ui::KillTimer(timer);
    // The owner frame must be sensitive again once DoModal returns.
    EXPECT_TRUE(gtk_widget_is_sensitive(frame.widget()));
}

TEST(GtkDialogsTest, NumbersStayInTheCLocale)
{
    // Passing nullptr reports the current setting without changing it. "%f" must then print a dot
    // as the decimal separator, as the C locale does.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char text[16];
    std::snprintf(text, sizeof text, "%f", 12.345);
    EXPECT_STREQ(text, "12.345000");
}

}  // namespace
