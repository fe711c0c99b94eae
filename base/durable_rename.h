#pragma once
// Replacing a file so that what a caller reported as saved survives a power cut: the new
// file's data reach the disk before the rename, and the folder's new entry after it.

#include <filesystem>
#include <string>

// Flushes the file at from to disk, renames it to to (replacing an existing file), then flushes
// the folder that holds to. False, with errno set, when the flush or the rename failed; nothing
// was renamed then. The folder's flush is best effort: the file is in place by then, and some
// file systems cannot flush a folder.
bool rename_durably(const std::filesystem::path& from, const std::filesystem::path& to);

// The same within one folder reached through its descriptor (which may have been opened with
// O_PATH), so that the folder is the one that was opened even when it was renamed since: from
// and to are names in it.
bool rename_durably_at(int folder, const std::string& from, const std::string& to);
