#include "base/durable_rename.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Flushes the file or folder at path, relative to the folder descriptor at.
bool flush(int at, const char* path, int flags)
{
    int descriptor = ::openat(at, path, O_RDONLY | O_CLOEXEC | flags);
    // A file that its owner may write but not read is flushed through a descriptor for writing.
    if (descriptor < 0 && errno == EACCES && !(flags & O_DIRECTORY))
        descriptor = ::openat(at, path, O_WRONLY | O_CLOEXEC | flags);
    if (descriptor < 0)
        return false;
    const bool flushed = ::fsync(descriptor) == 0;
    const int error = errno;
    ::close(descriptor);
    errno = error;
    return flushed;
}

}  // namespace

bool rename_durably(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (!flush(AT_FDCWD, from.c_str(), 0) || std::rename(from.c_str(), to.c_str()) != 0)
        return false;
    const std::filesystem::path folder = to.parent_path();
    flush(AT_FDCWD, folder.empty() ? "." : folder.c_str(), O_DIRECTORY);
    return true;
}

bool rename_durably_at(int folder, const std::string& from, const std::string& to)
{
    if (!flush(folder, from.c_str(), 0) || ::renameat(folder, from.c_str(), folder, to.c_str()) != 0)
        return false;
    flush(folder, ".", O_DIRECTORY);
    return true;
}
