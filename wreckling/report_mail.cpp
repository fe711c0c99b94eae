/*
 * Builds the report mail and runs it through the shell's mail composer, turning the composer's
 * exit code into the message the dialog shows.
 */
#include "wreckling/report_mail.h"

#include "base/text_convert.h"
#include "wreckling/report_files.h"

namespace {

// xdg-email's exit code for "a required tool could not be found".
constexpr int tool_missing = 3;

}  // namespace

shell::MailMessage report_mail(const std::wstring& log_path, const std::wstring& dump_path,
                               const std::string& support_address)
{
    shell::MailMessage mail{narrow_to_wide(support_address), mail_subject, L"", {}};
    // Missing files and links are left out, so a report without a dump carries only the log.
    for (const std::wstring& file : {log_path, dump_path}) {
        if (is_regular_file(file))
            mail.attachments.push_back(file);
    }
    return mail;
}

std::optional<std::wstring> mail_failure_message(int exit_code)
{
    if (exit_code == 0)
        return std::nullopt;
    if (exit_code == tool_missing)
        return L"Unable to load xdg-email";
    return L"Unable to send the message";
}

void start_report_mail(const shell::MailMessage& mail, std::function<void(std::optional<std::wstring>)> done)
{
    const shell::Exited finished = [done = std::move(done)](int exit_code) { done(mail_failure_message(exit_code)); };
    // A composer that cannot be started is reported as a missing tool, before this function
    // returns.
    if (!shell::compose_mail(mail, finished))
        finished(tool_missing);
}
