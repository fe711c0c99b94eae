#include "wreckling/report_mail.h"

#include "engine/base/text_convert.h"
#include "wreckling/report_files.h"

#include <gio/gio.h>

#include <cstdio>
#include <exception>

namespace {

// xdg-email's exit codes.
constexpr int tool_missing = 3;
constexpr int action_failed = 4;

struct PendingMail {
    std::function<void(std::optional<std::wstring>)> done;
};

// Hands the outcome to the caller; nothing may unwind into GLib's C frames.
void finish(PendingMail* pending, int exit_code)
{
    try {
        pending->done(mail_failure_message(exit_code));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Wreckling: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Wreckling: unknown exception\n");
    }
    delete pending;
}

void on_mail_finished(GObject* source, GAsyncResult* result, gpointer data)
{
    GSubprocess* process = G_SUBPROCESS(source);
    int exit_code = action_failed;
    if (g_subprocess_wait_finish(process, result, nullptr) && g_subprocess_get_if_exited(process))
        exit_code = g_subprocess_get_exit_status(process);
    g_object_unref(process);
    finish(static_cast<PendingMail*>(data), exit_code);
}

gboolean on_mail_not_started(gpointer data)
{
    finish(static_cast<PendingMail*>(data), tool_missing);
    return G_SOURCE_REMOVE;
}

}  // namespace

std::vector<std::string> report_mail_command(const std::wstring& log_path,
                                             const std::wstring& dump_path,
                                             const std::string& support_address)
{
    std::vector<std::string> command = {mail_program, "--subject", wide_to_narrow(mail_subject)};
    if (is_regular_file(log_path))
        command.insert(command.end(), {"--attach", wide_to_narrow(log_path)});
    command.insert(command.end(), {"--attach", wide_to_narrow(dump_path), support_address});
    return command;
}

std::optional<std::wstring> mail_failure_message(int exit_code)
{
    if (exit_code == 0)
        return std::nullopt;
    if (exit_code == tool_missing)
        return L"Unable to load xdg-email";
    return L"Unable to send the message";
}

void start_report_mail(const std::vector<std::string>& command,
                       std::function<void(std::optional<std::wstring>)> done)
{
    std::vector<const gchar*> argv;
    for (const std::string& argument : command)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    auto* pending = new PendingMail{std::move(done)};
    if (GSubprocess* process = g_subprocess_newv(argv.data(), G_SUBPROCESS_FLAGS_NONE, nullptr))
        g_subprocess_wait_async(process, nullptr, on_mail_finished, pending);
    else
        g_idle_add(on_mail_not_started, pending);  // from the main context, like every outcome
}
