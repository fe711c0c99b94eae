#pragma once
// A single-instance lock: a lock file named after the instance name in $XDG_RUNTIME_DIR (the
// data folder when that is not set), held shared by every instance while the object lives;
// starts take turns on a second lock file beside it (".start.lock"). A second instance of the
// program still runs; first() tells whether no other instance held the lock when this one
// took it.

#include <chrono>
#include <functional>
#include <string>

namespace shell {

class InstanceLock {
public:
    // How long a start waits for its turn while another start holds it; then it goes on as
    // an instance beside others (not first), so a stalled start never holds up later ones.
    static constexpr std::chrono::seconds turn_wait{3};

    // Waits while another start is taking the lock, at most turn_wait. begin runs with
    // first() once the lock is held and before any later start in its turn takes it, so that
    // what a first instance does there (a new log) comes before anything an instance started
    // beside it does. Without a turn file to open, the start decides alone. A stop signal
    // (base/stop_signals.h) ends the wait at once; a start asked to stop does not run begin,
    // as its caller ends it.
    explicit InstanceLock(const std::wstring& name, const std::function<void(bool first)>& begin = {});
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // true when no other instance held the lock as this one took it, so none ran then.
    bool first() const { return m_first; }
    // The lock file, empty when the name cannot name a file.
    const std::string& path() const { return m_path; }

private:
    // An open file descriptor, closed with its owner (also when a constructor throws after
    // it was opened); -1 for none.
    struct Descriptor {
        explicit Descriptor(int descriptor = -1) : fd(descriptor) {}
        ~Descriptor();
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        int fd;
    };

    std::string m_path;
    Descriptor m_lock;
    bool m_first = false;
};

}  // namespace shell
