#pragma once
// The checks an export makes on its output before it starts: that it does not name the input
// file, and that it can be written. Neither ever blocks (a FIFO or a device as output) nor
// changes an existing file's contents.

#include <optional>
#include <string>

// True when the output names the input: the two names are equal apart from blanks around
// them, or both exist and are the same file (another spelling, a link).
bool same_file(const std::wstring& input, const std::wstring& output);

enum class output_kind { missing, regular, other };

struct output_state {
    output_kind kind = output_kind::missing;
    std::wstring reason;  // for other: why it cannot be an output
};

// What the output path names now, following links.
output_state inspect_output(const std::wstring& path);

// Opens the output for writing and closes it again: an existing regular file without
// truncating it, a missing one by creating it and removing it again, so the folder stays as it
// was. Never waits on a FIFO or a device. Nothing when that worked, else the system's reason.
std::optional<std::wstring> try_write_access(const std::wstring& path);

// The text that tells the user why the output cannot be written.
std::wstring output_refused_message(const std::wstring& path, const std::wstring& reason);
