/*
 * Lists the regular files that a process holds open directly in a folder, with their sizes,
 * through /proc/<pid>/fd. It also gives the largest of them, and whether the folder's file system
 * can make unnamed temporary files.
 */
#include "support/open_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

std::vector<OpenFile> files_open_in(pid_t pid, const std::filesystem::path& folder)
{
    std::vector<OpenFile> files;
    std::error_code error;
    // Made canonical so that it compares equal to the link targets, which /proc gives as absolute
    // paths with links resolved.
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(folder, error);
    const std::filesystem::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
    // With the error code, a process that is gone or unreadable gives no entries instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
        struct stat file{};
        // The descriptor may be closed meanwhile: then it is not counted.
        if (error || target.parent_path() != wanted || stat(entry.path().c_str(), &file) != 0 || !S_ISREG(file.st_mode))
            continue;
        files.push_back({target, static_cast<std::uintmax_t>(file.st_size)});
    }
    return files;
}

std::uintmax_t largest_file_open_in(pid_t pid, const std::filesystem::path& folder)
{
    std::uintmax_t largest = 0;
    // The result is 0 when no file is open there.
    for (const OpenFile& file : files_open_in(pid, folder))
        largest = std::max(largest, file.size);
    return largest;
}

bool makes_unnamed_files(const std::filesystem::path& folder)
{
    // O_TMPFILE asks for an unnamed file in the folder, and any failure gives false.
    const int file = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    close(file);
    return true;
}
