#pragma once
// Text of one settings file. Files are written as UTF-16LE with a byte-order mark and CR LF
// line ends; reading takes UTF-16LE (with or without its byte-order mark) or UTF-8 with its
// byte-order mark, and gives lines ended by "\n".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Files larger than this are refused rather than read.
inline constexpr std::uintmax_t largest_settings_file = 64 * 1024;

// The file's text, or nothing when there is no file of that name. Throws vl_error "{1} is too
// large." for a file larger than largest_settings_file and "can not read {1}: {2}." (with the
// reason) for one that cannot be opened or read or is not a regular file; a FIFO or a device
// is never waited on.
std::optional<std::wstring> read_settings_text(const std::filesystem::path& file);

// Replaces the file with the text through a temporary file in the same folder, renamed over it
// durably (base/durable_rename.h), so a failed save leaves the old file whole and a finished one
// survives a power cut. Throws vl_error "can not write in the folder {1}." (the folder) when
// the folder takes no new file, even though the file itself may be writable, "can not open {1}."
// when the temporary file cannot be created for another reason (a missing folder), and
// "can not write {1}." when writing, closing, flushing or replacing fails.
void write_settings_text(const std::filesystem::path& file, const std::wstring& text);
