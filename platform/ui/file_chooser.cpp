/*
 * Shows a modal GTK open or save chooser for a FileChooserRequest and turns an accepted answer
 * into a ChosenFile, unless a replacement chooser has been set. Choose builds the dialog, adds one
 * case-insensitive GTK filter per request filter, selects the requested one through
 * FilterPosition, sets the starting folder and name, runs the dialog and maps the filter in use at
 * the end back to a 1-based index. file_chooser and set_file_chooser share one replacement pointer
 * that decides which chooser callers get.
 */
#include "platform/ui/file_chooser.h"

#include "platform/ui/backend.h"
#include "platform/ui/window.h"

#include "base/text_convert.h"

#include <gtk/gtk.h>

#include <cctype>

namespace ui {
namespace {

// GTK's chooser gives the keyboard focus to a widget that it is about to show before that
// widget is realized (the location entry that Ctrl+L or typing brings up); keys that come
// meanwhile would reach the unrealized entry ("gtk_widget_event: assertion
// 'WIDGET_REALIZED_FOR_EVENT (widget, event)' failed") and be lost. The focused widget is
// realized as it gets the focus, so those keys are typed into it.
void realize_focused(GtkWindow* window, GtkWidget* focus, gpointer)
{
    // Only a visible widget in an already realized window is realized; focus moves before the
    // dialog itself is realized are left to GTK.
    if (focus && gtk_widget_get_visible(focus) && !gtk_widget_get_realized(focus) &&
        gtk_widget_get_realized(GTK_WIDGET(window)))
        gtk_widget_realize(focus);
}

class GtkChooser : public FileChooser {
public:
    std::optional<ChosenFile> Choose(const FileChooserRequest& request) override
    {
        // Without GTK (the headless backend) nothing can be shown, so the answer is the same as a
        // cancel.
        if (!UsesGtk())
            return std::nullopt;
        // The owner's top-level GTK window becomes the chooser's parent; an owner without a live
        // window or widget gives a parentless chooser.
        GtkWindow* parent = request.owner && request.owner->IsWindow() && request.owner->GetTopLevel().widget()
                                ? GTK_WINDOW(request.owner->GetTopLevel().widget())
                                : nullptr;
        const GtkFileChooserAction action = request.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
        GtkWidget* dialog = gtk_file_chooser_dialog_new(request.save ? "Save" : "Open", parent, action, "_Cancel",
                                                        GTK_RESPONSE_CANCEL, request.save ? "_Save" : "_Open",
                                                        GTK_RESPONSE_ACCEPT, nullptr);
        // Connected after GTK's own handler, so the focus has already moved to the widget being
        // realized.
        g_signal_connect_after(dialog, "set-focus", G_CALLBACK(realize_focused), nullptr);
        ::GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        // With confirmation off, choosing an existing file to save over returns its path at once.
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
        gtk_file_chooser_set_local_only(chooser, TRUE);

        // Kept in request order, so the filter in use at the end can be found by pointer and
        // turned back into its index.
        std::vector<GtkFileFilter*> filters;
        for (const FileFilter& filter : request.filters) {
            GtkFileFilter* gtk_filter = gtk_file_filter_new();
            gtk_file_filter_set_name(gtk_filter, wide_to_narrow(filter.name).c_str());
            for (const std::wstring& pattern : filter.patterns)
                gtk_file_filter_add_pattern(gtk_filter, CaseInsensitiveGlob(pattern).c_str());
            gtk_file_chooser_add_filter(chooser, gtk_filter);
            filters.push_back(gtk_filter);
        }
        // For example, filter_index 3 with two filters selects the first one.
        if (!filters.empty())
            gtk_file_chooser_set_filter(chooser, filters[FilterPosition(request.filter_index, filters.size())]);

        set_initial_place(chooser, request);

        std::optional<ChosenFile> chosen;
        // Any other response, such as cancel or closing the window, leaves chosen empty.
        if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
            if (gchar* path = gtk_file_chooser_get_filename(chooser)) {
                // Starts at 1, so a selected filter that is none of these, or no filters at all,
                // reports the first.
                ChosenFile file{narrow_to_wide(path), 1};
                g_free(path);
                GtkFileFilter* selected = gtk_file_chooser_get_filter(chooser);
                // A selected filter equal to filters[1] gives filter_index 2.
                for (std::size_t i = 0; i < filters.size(); ++i) {
                    if (filters[i] == selected)
                        file.filter_index = static_cast<int>(i) + 1;
                }
                chosen = file;
            }
        }
        // Destroyed on every path, after any result has been copied out.
        gtk_widget_destroy(dialog);
        return chosen;
    }

private:
    // The folder is set first so that an absolute name, whose own folder is applied after it, wins
    // over request.folder.
    static void set_initial_place(::GtkFileChooser* chooser, const FileChooserRequest& request)
    {
        const std::string folder = wide_to_narrow(request.folder);
        const std::string name = wide_to_narrow(request.name);
        // A folder that is missing or not a directory is ignored.
        if (!folder.empty() && g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR))
            gtk_file_chooser_set_current_folder(chooser, folder.c_str());
        if (name.empty())
            return;
        // An existing absolute path is selected as it is, which ends the setup; for a missing one
        // its folder is used if it exists, and its base name goes on below.
        if (g_path_is_absolute(name.c_str())) {
            if (g_file_test(name.c_str(), G_FILE_TEST_EXISTS)) {
                gtk_file_chooser_set_filename(chooser, name.c_str());
                return;
            }
            gchar* parent = g_path_get_dirname(name.c_str());
            if (g_file_test(parent, G_FILE_TEST_IS_DIR))
                gtk_file_chooser_set_current_folder(chooser, parent);
            g_free(parent);
        }
        // Only a save chooser takes a typed name: a missing "/tmp/new.mp3" gives the folder /tmp
        // and the name "new.mp3", while a relative "song.mp3" stays as it is.
        if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
            gchar* base = g_path_get_basename(name.c_str());
            gtk_file_chooser_set_current_name(chooser, base);
            g_free(base);
        }
    }
};

// Set by set_file_chooser and not owned here; null means the GTK chooser.
FileChooser* replacement = nullptr;

}  // namespace

FileChooser& file_chooser()
{
    static GtkChooser gtk_chooser;
    return replacement ? *replacement : gtk_chooser;
}

void set_file_chooser(FileChooser* chooser)
{
    replacement = chooser;
}

// Works on the UTF-8 bytes: only ASCII letters become bracket pairs, so letters outside ASCII
// still match with case.
std::string CaseInsensitiveGlob(const std::wstring& pattern)
{
    std::string glob;
    for (const char c : wide_to_narrow(pattern)) {
        const auto byte = static_cast<unsigned char>(c);
        // The 0x80 check keeps the bytes of multibyte characters away from std::isalpha and
        // std::toupper.
        if (byte < 0x80 && std::isalpha(byte)) {
            glob += '[';
            glob += static_cast<char>(std::tolower(byte));
            glob += static_cast<char>(std::toupper(byte));
            glob += ']';
        } else {
            glob += c;
        }
    }
    return glob;
}

std::size_t FilterPosition(int filter_index, std::size_t count)
{
    // Index 2 of 3 gives 1; 0, a negative index or 4 of 3 give 0. The >= 1 test comes first, so a
    // negative index is never cast to a huge size.
    return filter_index >= 1 && static_cast<std::size_t>(filter_index) <= count ? static_cast<std::size_t>(filter_index - 1) : 0;
}

}  // namespace ui
