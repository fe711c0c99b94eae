/*
 * Checks an export's output path before the export starts. It checks whether the path names the
 * input, what kind of file already sits there, and whether it can be opened for writing. Each
 * refusal comes back as a system or fixed reason, which output_refused_message turns into the
 * user's message.
 */
#include "app/views/output_checks.h"

#include "base/text_convert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

std::wstring trimmed(const std::wstring& text)
{
    // Blank means a space or a control character from tab to carriage return, so " a.mp3\n" and
    // "a.mp3" compare equal.
    const auto blank = [](wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::wstring system_reason(int error)
{
    return narrow_to_wide(std::generic_category().message(error));
}

const wchar_t not_regular_reason[] = L"Not a regular file";

}  // namespace

bool same_file(const std::wstring& input, const std::wstring& output)
{
    // Equal text after trimming counts as the same file even when nothing exists there. Otherwise
    // equivalent compares the real files, and any error, such as a missing output, counts as
    // different.
    if (trimmed(input) == trimmed(output))
        return true;
    std::error_code error;
    return std::filesystem::equivalent(wide_to_narrow(input), wide_to_narrow(output), error) && !error;
}

output_state inspect_output(const std::wstring& path)
{
    struct stat status {};
    if (::stat(wide_to_narrow(path).c_str(), &status) != 0) {
        // A missing output is acceptable because the export will create it; any other stat failure
        // refuses with the system's reason.
        if (errno == ENOENT)
            return {output_kind::missing, {}};
        return {output_kind::other, system_reason(errno)};
    }
    if (S_ISREG(status.st_mode))
        return {output_kind::regular, {}};
    if (S_ISDIR(status.st_mode))
        return {output_kind::other, system_reason(EISDIR)};
    return {output_kind::other, not_regular_reason};
}

std::optional<std::wstring> try_write_access(const std::wstring& path)
{
    const std::string name = wide_to_narrow(path);
    // Never O_TRUNC: the engine replaces the file only when the export succeeded.
    constexpr int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Under POSIX, O_NONBLOCK makes opening a FIFO with no reader fail at once instead of waiting.
    int file = ::open(name.c_str(), flags);
    bool created = false;
    if (file < 0 && errno == ENOENT) {
        // O_EXCL makes the create fail if a file appeared since the first open, so created is true
        // only when this call made the file.
        file = ::open(name.c_str(), flags | O_CREAT | O_EXCL, 0666);
        created = file >= 0;
    }
    if (file < 0)
        return system_reason(errno);
    struct stat status {};
    // Checked on the open descriptor, so the test applies to the file actually opened.
    const bool regular = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode);
    ::close(file);
    // The export makes the file only when it succeeds; a refused or failed one leaves nothing.
    if (created)
        ::unlink(name.c_str());
    if (!regular)
        return std::wstring(not_regular_reason);
    return std::nullopt;
}

std::wstring output_refused_message(const std::wstring& path, const std::wstring& reason)
{
    return L"File: " + path + L" can not be written.\n\n" + reason;
}
