#pragma once
// The crash reporter's one dialog: says that the program crashed and offers to show the
// report's files in the file manager, to mail them to support, or to close. When the dump
// could not be written (its path names no file), it says so and offers the log alone.

#include <gtk/gtk.h>

#include <string>

class CWrecklingDlg {
public:
    CWrecklingDlg(std::wstring dump_path, std::string support_address);
    ~CWrecklingDlg();
    CWrecklingDlg(const CWrecklingDlg&) = delete;
    CWrecklingDlg& operator=(const CWrecklingDlg&) = delete;

    // Shows the dialog and returns once it is closed.
    void DoModal();

private:
    void OnViewFiles();
    // Starts the mail; Send stays disabled until the mail program has ended. The dialog
    // stays open whatever happens.
    void OnSend();
    void OnCloseButton();
    static void ShowMessage(const std::wstring& text);

    static void on_response(GtkDialog* dialog, gint response, gpointer self);
    static void on_view_files(GtkButton* button, gpointer self);

    std::wstring m_dump_path;
    bool m_dump_written;
    std::string m_support_address;
    GtkWidget* m_dialog = nullptr;
    GtkWidget* m_send = nullptr;
    GMainLoop* m_loop = nullptr;
    bool m_sending = false;
};
