#pragma once
// A single-instance lock: a lock file named after the instance name in $XDG_RUNTIME_DIR (the
// data folder when that is not set), held while the object lives. A second instance of the
// program still runs; first() tells which one holds the lock.

#include <string>

namespace shell {

class InstanceLock {
public:
    explicit InstanceLock(const std::wstring& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // true when this object holds the lock, so no other instance runs.
    bool first() const { return m_first; }
    // The lock file, empty when the name cannot name a file.
    const std::string& path() const { return m_path; }

private:
    int m_fd = -1;
    bool m_first = false;
    std::string m_path;
};

}  // namespace shell
