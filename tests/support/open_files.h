#pragma once
// The files that a running process holds open in a folder, as /proc shows them: also a file
// that has no name (made with O_TMPFILE, shown as "#<inode> (deleted)") or no longer has one.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <vector>

struct OpenFile {
    std::filesystem::path path;   // as /proc shows it
    std::uintmax_t size = 0;
};

// The regular files directly in the folder that the process holds open; none once it has ended.
std::vector<OpenFile> files_open_in(pid_t pid, const std::filesystem::path& folder);

// The most bytes that any of them holds; 0 when there is none.
std::uintmax_t largest_file_open_in(pid_t pid, const std::filesystem::path& folder);

// Whether the folder's file system makes unnamed files (O_TMPFILE); some refuse to.
bool makes_unnamed_files(const std::filesystem::path& folder);
