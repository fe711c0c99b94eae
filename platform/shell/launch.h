#pragma once
// Opening files, addresses and mail through the desktop (desktop.h). Paths are made absolute
// before they are handed on, so no argument can be taken for an option.

#include "platform/shell/desktop.h"

#include <functional>
#include <string>
#include <vector>

namespace shell {

// Opens a file, a folder or an address (a text that begins with a scheme such as "https:")
// with the desktop's default handler (xdg-open).
bool open_with_default(const std::wstring& file_or_address);

// Shows the file selected in the file manager (FileManager1.ShowItems); when no file manager
// answers, opens the file's folder instead. Does not wait: shown, when given, is called once
// on the main thread (for an empty path before this returns), with false when neither could
// be done.
void show_in_file_manager(const std::wstring& path, std::function<void(bool shown)> shown = {});

struct MailMessage {
    std::wstring to;                         // a plain address; may be empty
    std::wstring subject;
    std::wstring body;
    std::vector<std::wstring> attachments;   // file paths

    bool operator==(const MailMessage&) const = default;
};

// Opens the mail program's compose window with the message filled in (xdg-email); does not
// wait, as the compose window may stay open for long. false for an address that would be
// taken for an option, or when nothing could be started; otherwise exited, when given, gets
// xdg-email's exit status once it ended.
bool compose_mail(const MailMessage& message, Exited exited = {});

// The argument as xdg-open gets it: an address unchanged, a path made absolute.
std::string absolute_or_address(const std::wstring& file_or_address);

// The "file://" URI of the path made absolute; characters outside the URI path set (blanks,
// "#", "%", non-ASCII bytes, ...) percent-encoded.
std::string file_uri(const std::wstring& path);

}  // namespace shell
