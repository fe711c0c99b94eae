#pragma once
// The two files a crash report consists of: the dump the reporter was started for and the
// log file beside it.

#include <optional>
#include <string>
#include <vector>

// The dump path from the reporter's arguments: exactly one argument that names a regular file
// (not a link) ending in ".dmp" directly inside the data folder, or such a name that no file
// has (the crash handler could not write the dump). Returns its absolute path with the folder
// resolved, or nothing for any other command line.
std::optional<std::wstring> accepted_dump_path(const std::vector<std::wstring>& arguments,
                                               const std::wstring& data_folder);

// "log.txt" in the dump's folder.
std::wstring log_path_for(const std::wstring& dump_path);

// True when the path names a regular file itself, not a link to one.
bool is_regular_file(const std::wstring& path);
