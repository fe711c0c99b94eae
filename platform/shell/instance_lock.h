#pragma once
// A single-instance lock: a lock file named after the instance name in $XDG_RUNTIME_DIR (the
// data folder when that is not set), held shared by every instance while the object lives;
// starts take turns on a second lock file beside it (".start.lock"). A second instance of the
// program still runs; first() tells whether no other instance held the lock when this one
// took it.

#include <functional>
#include <string>

namespace shell {

class InstanceLock {
public:
    // Waits while another start is taking the lock. begin runs with first() once the lock is
    // held and before any later start takes it, so that what a first instance does there (a
    // new log) comes before anything an instance started beside it does.
    explicit InstanceLock(const std::wstring& name, const std::function<void(bool first)>& begin = {});
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // true when no other instance held the lock as this one took it, so none ran then.
    bool first() const { return m_first; }
    // The lock file, empty when the name cannot name a file.
    const std::string& path() const { return m_path; }

private:
    int m_fd = -1;
    bool m_first = false;
    std::string m_path;
};

}  // namespace shell
