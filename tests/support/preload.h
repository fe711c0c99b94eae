#pragma once
// The environment settings that preload a library into a child process from any folder.
// LD_PRELOAD ends a path at a blank or a colon and knows no quotes: it names the library alone,
// which the loader looks for in LD_LIBRARY_PATH (split at colons only).

#include <filesystem>
#include <string>
#include <vector>

inline std::vector<std::string> preload_settings(const std::filesystem::path& library)
{
    return {"LD_PRELOAD=" + library.filename().string(), "LD_LIBRARY_PATH=" + library.parent_path().string()};
}
