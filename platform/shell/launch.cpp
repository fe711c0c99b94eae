/*
 * Builds argument vectors for xdg-open and xdg-email and hands them to desktop(), where tests can
 * record them. A text with a scheme passes unchanged. Any other text is made absolute and
 * normalised, so a path such as "-x" becomes "<cwd>/-x". show_in_file_manager chains ShowItems
 * with an xdg-open of the folder as its fallback.
 */
#include "platform/shell/launch.h"

#include "platform/shell/desktop.h"

#include "base/log.h"
#include "base/text_convert.h"

#include <glib.h>

#include <cctype>
#include <filesystem>

namespace shell {
namespace {

// A scheme of two or more characters followed by a colon ("https:", "mailto:").
bool has_scheme(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || (i > 0 && (text[i] == '+' || text[i] == '-' || text[i] == '.'))))
        ++i;
    // A single letter before the colon, as in "C:x", is not a scheme, so such a text is treated as
    // a path.
    return i >= 2 && i < text.size() && text[i] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
}

std::string absolute(const std::wstring& path)
{
    // Relative paths are resolved against the current directory; lexically_normal drops "." and
    // "..", so "dir/../f" becomes "<cwd>/f".
    return std::filesystem::absolute(std::filesystem::path(wide_to_narrow(path))).lexically_normal().string();
}

}  // namespace

std::string absolute_or_address(const std::wstring& file_or_address)
{
    const std::string text = wide_to_narrow(file_or_address);
    return has_scheme(text) ? text : absolute(file_or_address);
}

bool open_with_default(const std::wstring& file_or_address)
{
    if (file_or_address.empty())
        return false;
    return desktop().start({"xdg-open", absolute_or_address(file_or_address)}, {});
}

std::string file_uri(const std::wstring& path)
{
    // A failed conversion gives null, and the URI is then empty.
    gchar* uri = g_filename_to_uri(absolute(path).c_str(), nullptr, nullptr);
    std::string text = uri ? uri : "";
    g_free(uri);
    return text;
}

void show_in_file_manager(const std::wstring& path, std::function<void(bool shown)> shown)
{
    if (path.empty()) {
        if (shown)
            shown(false);
        return;
    }
    // The folder is worked out now and captured by value, because the answer arrives later.
    const std::string folder = std::filesystem::path(absolute(path)).parent_path().string();
    desktop().show_items({file_uri(path)}, [folder, shown = std::move(shown)](bool answered) {
        // The folder is opened only when the file manager did not answer; shown gets false when
        // xdg-open could not be started either.
        const bool opened = answered || desktop().start({"xdg-open", folder}, {});
        if (shown)
            shown(opened);
    });
}

bool compose_mail(const MailMessage& message, Exited exited)
{
    const std::string to = wide_to_narrow(message.to);
    // xdg-email would read an address starting with '-' as an option.
    if (!to.empty() && to.front() == '-') {
        write_log(L"shell::compose_mail - refused address " + message.to);
        return false;
    }
    // The subject is always passed, even when it is empty.
    std::vector<std::string> argv{"xdg-email", "--utf8", "--subject", wide_to_narrow(message.subject)};
    if (!message.body.empty()) {
        argv.push_back("--body");
        argv.push_back(wide_to_narrow(message.body));
    }
    for (const std::wstring& attachment : message.attachments) {
        argv.push_back("--attach");
        argv.push_back(absolute(attachment));
    }
    // The address goes last, after all options.
    if (!to.empty())
        argv.push_back(to);
    return desktop().start(argv, std::move(exited));
}

}  // namespace shell
