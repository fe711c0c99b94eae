/*
 * Checks the reporter's command line and derives the report's file names. accepted_dump_path
 * resolves both the dump's folder and the data folder before comparing them. Links or ".." in
 * either path therefore neither create a false match nor hide a true one.
 */
#include "wreckling/report_files.h"

#include "base/text_convert.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::optional<std::wstring> accepted_dump_path(const std::vector<std::wstring>& arguments,
                                               const std::wstring& data_folder)
{
    if (arguments.size() != 1)
        return std::nullopt;
    const fs::path given(wide_to_narrow(arguments.front()));
    // Only the final name is checked: "crash.dmp" passes, "crash.dmp.txt" does not.
    if (!given.filename().string().ends_with(".dmp"))
        return std::nullopt;
    std::error_code error;
    const fs::path absolute = fs::absolute(given, error);
    if (error)
        return std::nullopt;
    const fs::path folder = fs::canonical(absolute.parent_path(), error);
    if (error)
        return std::nullopt;
    const fs::path data = fs::canonical(fs::path(wide_to_narrow(data_folder)), error);
    if (error || folder != data)
        return std::nullopt;
    // Rebuilt from the resolved folder, so the result has no links in its folder part.
    const fs::path dump = folder / absolute.filename();
    // A dump that the crash handler could not write names no file; anything else of the name
    // but a regular file is refused.
    const fs::file_status status = fs::symlink_status(dump, error);
    // symlink_status does not follow links, so a link named like a dump is refused, while a
    // missing file is accepted.
    if (fs::exists(status) && !fs::is_regular_file(status))
        return std::nullopt;
    return narrow_to_wide(dump.string());
}

std::wstring log_path_for(const std::wstring& dump_path)
{
    return narrow_to_wide((fs::path(wide_to_narrow(dump_path)).parent_path() / "log.txt").string());
}

bool is_regular_file(const std::wstring& path)
{
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(fs::path(wide_to_narrow(path)), error));
}
