#pragma once
// Opening files, addresses and mail through the desktop (desktop.h). Paths are made absolute
// before they are handed on, so no argument can be taken for an option.

#include <string>
#include <vector>

namespace shell {

// Opens a file, a folder or an address (a text that begins with a scheme such as "https:")
// with the desktop's default handler (xdg-open).
bool open_with_default(const std::wstring& file_or_address);

// Shows the file selected in the file manager (FileManager1.ShowItems); when no file manager
// answers, opens the file's folder instead.
bool show_in_file_manager(const std::wstring& path);

struct MailMessage {
    std::wstring to;                         // a plain address; may be empty
    std::wstring subject;
    std::wstring body;
    std::vector<std::wstring> attachments;   // file paths
};

// Opens the mail program's compose window with the message filled in (xdg-email).
// false for an address that would be taken for an option, or when nothing could be started.
bool compose_mail(const MailMessage& message);

// The argument as xdg-open gets it: an address unchanged, a path made absolute.
std::string absolute_or_address(const std::wstring& file_or_address);

}  // namespace shell
