#include "engine/io/file_change.h"

#include <sys/stat.h>

FileChange::FileChange(int descriptor) : m_descriptor(descriptor), m_start(state_of(descriptor)) {}

std::optional<FileChange::State> FileChange::state_of(int descriptor)
{
    struct stat info{};
    if (descriptor < 0 || fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return State{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

FileChangeKind FileChange::kind() const
{
    if (!m_start)
        return FileChangeKind::none;
    const std::optional<State> now = state_of(m_descriptor);
    if (!now || now->device != m_start->device || now->inode != m_start->inode)
        return FileChangeKind::changed;
    if (now->size < m_start->size)
        return FileChangeKind::cut_short;
    const bool same = now->size == m_start->size && now->modified.tv_sec == m_start->modified.tv_sec &&
                      now->modified.tv_nsec == m_start->modified.tv_nsec;
    return same ? FileChangeKind::none : FileChangeKind::changed;
}
