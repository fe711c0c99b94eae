#pragma once
// Reading back the program's log file in tests.

#include <filesystem>
#include <string>
#include <vector>

// The entries of the log file: each line with its time stamp head checked and removed.
std::vector<std::string> read_log_entries(const std::filesystem::path& file);
