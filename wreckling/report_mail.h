#pragma once
// Mailing a crash report through the desktop's mail composer (shell::compose_mail).

#include "platform/shell/launch.h"

#include <functional>
#include <optional>
#include <string>

inline constexpr wchar_t mail_subject[] = L"Veltrano Crash Reporter";

// The report mail to the support address (none when it is empty: the user fills it in): the
// log, then the dump as attachments, each only when it is a regular file.
shell::MailMessage report_mail(const std::wstring& log_path, const std::wstring& dump_path,
                               const std::string& support_address);

// The message to show for the mail program's exit code (xdg-email's codes; 3, "a required
// tool could not be found", also stands for a mail program that cannot be started), or
// nothing when the mail went to the composer.
std::optional<std::wstring> mail_failure_message(int exit_code);

// Starts the mail without waiting (the composer may stay open for long). done is called once
// with the message to show, if any: from the main context when the mail program ended, or
// before this returns when it could not be started.
void start_report_mail(const shell::MailMessage& mail, std::function<void(std::optional<std::wstring>)> done);
