/*
 * Implements the crash report dialog. The constructor builds the GTK dialog and connects its
 * signals to static trampolines that pass this back to the member handlers. DoModal shows the
 * dialog and runs a nested main loop, and each response either starts the report mail or quits
 * that loop. Whether the dump exists is checked once, at construction, and decides both the text
 * shown and which file View opens. Every signal carries a raw pointer, so the object must outlive
 * the widget.
 */
#include "wreckling/wreckling_dialog.h"

#include "base/text_convert.h"
#include "platform/shell/launch.h"
#include "wreckling/report_files.h"
#include "wreckling/report_mail.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

namespace {

// A positive id, apart from GTK's own negative responses such as GTK_RESPONSE_CLOSE.
enum Response { send_response = 1 };

constexpr char report_with_dump[] = "This includes a log file and a debug information file.";
// The crash handler could not write the dump: the log is all there is to send.
constexpr char report_without_dump[] =
    "No debug information file could be written (the disk may be full or the folder read-only), "
    "so the report includes only the log file.";

GtkWidget* wrapped_label(const char* text)
{
    GtkWidget* label = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    // Wrapping at about 60 characters keeps the fixed-size dialog narrow.
    gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    return label;
}

// GLib callbacks are a boundary: nothing may unwind through the C frames.
template <class Action>
void guarded(Action action)
{
    // An exception is written to stderr and dropped, and the callback then simply returns.
    try {
        action();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Wreckling: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Wreckling: unknown exception\n");
    }
}

}  // namespace

CWrecklingDlg::CWrecklingDlg(std::wstring dump_path, std::string support_address)
    : m_dump_path(std::move(dump_path)),
      m_dump_written(is_regular_file(m_dump_path)),
      m_support_address(std::move(support_address))
{
    // GTK destroys the dialog itself when it is closed by Escape or by its close box (after its
    // response): the reference keeps the object valid until the destructor lets it go.
    m_dialog = GTK_WIDGET(g_object_ref_sink(gtk_dialog_new()));
    gtk_window_set_title(GTK_WINDOW(m_dialog), "Veltrano Crash Reporter");
    gtk_window_set_icon_name(GTK_WINDOW(m_dialog), "dialog-error");
    gtk_window_set_resizable(GTK_WINDOW(m_dialog), FALSE);
    gtk_container_set_border_width(GTK_CONTAINER(m_dialog), 12);

    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(m_dialog));
    gtk_box_set_spacing(GTK_BOX(content), 8);
    GtkWidget* heading = gtk_label_new(nullptr);
    gtk_label_set_markup(GTK_LABEL(heading), "<span font_desc=\"Arial 12\">We are sorry !</span>");
    gtk_label_set_xalign(GTK_LABEL(heading), 0.0f);
    gtk_box_pack_start(GTK_BOX(content), heading, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(content),
                       wrapped_label("This Veltrano App had a problem and crashed. To help us to "
                                     "diagnose and fix this problem, you can email us a crash "
                                     "report. "),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(content), wrapped_label(m_dump_written ? report_with_dump : report_without_dump),
                       FALSE, FALSE, 0);
    GtkWidget* view_files = gtk_button_new_with_label("View these files");
    gtk_widget_set_halign(view_files, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(content), view_files, FALSE, FALSE, 0);
    g_signal_connect(view_files, "clicked", G_CALLBACK(on_view_files), this);

    m_send = gtk_dialog_add_button(GTK_DIALOG(m_dialog), "Send", send_response);
    gtk_dialog_add_button(GTK_DIALOG(m_dialog), "Close", GTK_RESPONSE_CLOSE);
    // Enter activates Send.
    gtk_dialog_set_default_response(GTK_DIALOG(m_dialog), send_response);
    // Escape and the close box arrive as GTK_RESPONSE_DELETE_EVENT.
    g_signal_connect(m_dialog, "response", G_CALLBACK(on_response), this);
}

CWrecklingDlg::~CWrecklingDlg()
{
    // The reference taken in the constructor keeps this call valid even after GTK has destroyed
    // the dialog on its own.
    gtk_widget_destroy(m_dialog);
    g_object_unref(m_dialog);
}

void CWrecklingDlg::DoModal()
{
    gtk_widget_show_all(m_dialog);
    gtk_widget_grab_focus(m_send);
    // m_loop is set only while the loop runs, so a close response outside DoModal quits nothing.
    m_loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(m_loop);
    g_main_loop_unref(m_loop);
    m_loop = nullptr;
    // Hidden, not destroyed; the destructor does that.
    gtk_widget_hide(m_dialog);
}

void CWrecklingDlg::OnViewFiles()
{
    // Without a dump, the log is shown instead.
    shell::show_in_file_manager(m_dump_written ? m_dump_path : log_path_for(m_dump_path));
}

void CWrecklingDlg::OnSend()
{
    // Only one mail at a time: the flag and the greyed-out Send button both stay until done
    // reports back.
    if (m_sending)
        return;
    m_sending = true;
    gtk_widget_set_sensitive(m_send, FALSE);
    start_report_mail(report_mail(log_path_for(m_dump_path), m_dump_path, m_support_address),
                      [this](std::optional<std::wstring> failure) {
                          guarded([&] {
                              m_sending = false;
                              gtk_widget_set_sensitive(m_send, TRUE);
                              if (failure)
                                  ShowMessage(*failure);
                          });
                      });
}

void CWrecklingDlg::OnCloseButton()
{
    if (m_loop)
        g_main_loop_quit(m_loop);
}

void CWrecklingDlg::ShowMessage(const std::wstring& text)
{
    // gtk_dialog_run blocks in a loop of its own until OK is pressed.
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                            GTK_BUTTONS_OK, "%s", wide_to_narrow(text).c_str());
    gtk_window_set_title(GTK_WINDOW(box), "Veltrano");
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

void CWrecklingDlg::on_response(GtkDialog*, gint response, gpointer self)
{
    guarded([&] {
        auto* dialog = static_cast<CWrecklingDlg*>(self);
        // Close, Escape and the close box all end the modal loop.
        if (response == send_response)
            dialog->OnSend();
        else
            dialog->OnCloseButton();
    });
}

void CWrecklingDlg::on_view_files(GtkButton*, gpointer self)
{
    guarded([&] { static_cast<CWrecklingDlg*>(self)->OnViewFiles(); });
}
