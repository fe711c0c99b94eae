#pragma once
// Reading a small file that the user named without ever waiting on it.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

// Up to limit bytes of the file, or nothing when it cannot be opened or read or is not a regular
// file. The open never blocks: a FIFO without a writer or a device is never waited on.
std::optional<std::string> read_regular_file(const std::filesystem::path& file, std::size_t limit);
