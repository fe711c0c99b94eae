/*
 * Shows a modal prompt. MessageBox passes it to the current application's own box when there is
 * one, and otherwise to SystemMessageBox. SystemMessageBox runs a GTK message dialog to completion
 * and maps its answer to IDOK or IDCANCEL; without GTK it only logs the text.
 */
#include "platform/ui/message_box.h"

#include "platform/ui/app.h"
#include "platform/ui/backend.h"
#include "platform/ui/window_messages.h"

#include "base/log.h"
#include "base/text_convert.h"

#include <gtk/gtk.h>

namespace ui {

int MessageBox(const std::wstring& prompt, unsigned type, unsigned prompt_id)
{
    // With no current App, the fallback gets no owner and an empty caption, so GTK's default title
    // stays.
    if (App* app = App::Current())
        return app->DoMessageBox(prompt, type, prompt_id);
    return SystemMessageBox(nullptr, prompt, L"", type);
}

int SystemMessageBox(Window* owner, const std::wstring& text, const std::wstring& caption, unsigned type)
{
    // The low four bits of type pick the buttons; only MB_OKCANCEL gives two.
    const bool ok_cancel = (type & 0x0F) == MB_OKCANCEL;
    if (!UsesGtk()) {
        write_log(L"message box: " + text);
        return ok_cancel ? IDCANCEL : IDOK;
    }
    GtkWindow* parent = owner && owner->IsWindow() && owner->GetTopLevel().widget()
                            ? GTK_WINDOW(owner->GetTopLevel().widget())
                            : nullptr;
    const GtkMessageType icon = (type & 0xF0) == MB_ICONINFORMATION ? GTK_MESSAGE_INFO : GTK_MESSAGE_WARNING;
    GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, icon, ok_cancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK,
                                            "%s", wide_to_narrow(text).c_str());
    if (!caption.empty())
        gtk_window_set_title(GTK_WINDOW(box), wide_to_narrow(caption).c_str());
    const gint response = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    // A one-button box answers IDOK however it was closed; in an OK/Cancel box, any response other
    // than OK, such as closing the dialog, counts as Cancel.
    return response == GTK_RESPONSE_OK || !ok_cancel ? IDOK : IDCANCEL;
}

}  // namespace ui
