#pragma once
// Mailing a crash report through the desktop's mail composer (xdg-email).

#include <functional>
#include <optional>
#include <string>
#include <vector>

inline constexpr char mail_program[] = "xdg-email";
inline constexpr wchar_t mail_subject[] = L"Veltrano Crash Reporter";

// The mail program's argument vector: the subject, the log (only when it is a regular file),
// then the dump as attachments, and the support address.
std::vector<std::string> report_mail_command(const std::wstring& log_path,
                                             const std::wstring& dump_path,
                                             const std::string& support_address);

// The message to show for the mail program's exit code (xdg-email's codes; 3, "a required
// tool could not be found", also stands for a mail program that cannot be started), or
// nothing when the mail went to the composer.
std::optional<std::wstring> mail_failure_message(int exit_code);

// Starts the command without waiting (the composer may stay open for long). done is called
// once, from the main context, with the message to show, if any.
void start_report_mail(const std::vector<std::string>& command,
                       std::function<void(std::optional<std::wstring>)> done);
