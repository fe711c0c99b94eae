#pragma once
// Holds a program at one open() of a file, so that a test reaches a moment that lasts
// microseconds (a stop that comes while an export replaces its output) every time. The opens
// of the files directly in a folder, by any process, are watched through fanotify's permission
// events: each goes on at once, except the first that the rule picks, which waits until the
// test releases it. The held thread sleeps in open() and does not wake for a signal. Those
// events need CAP_SYS_ADMIN (root): a test that holds an open skips without it, e.g.
//     if (const auto missing = OpenHold::unavailable())
//         GTEST_SKIP() << *missing;

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class OpenHold {
public:
    // Whether an open of the file (as it is when it is opened: its path and its permission
    // bits) is the one to hold.
    using Rule = std::function<bool(const std::filesystem::path& file, mode_t mode)>;

    // Why no open can be held here (the user lacks the capability); none when one can.
    static std::optional<std::string> unavailable();

    // Throws std::system_error when the folder cannot be watched.
    OpenHold(const std::filesystem::path& folder, Rule rule);
    // Releases a held open and ends the watch.
    ~OpenHold();
    OpenHold(const OpenHold&) = delete;
    OpenHold& operator=(const OpenHold&) = delete;

    // The thread whose open is held, once one is; none when none was within the bound.
    std::optional<pid_t> wait_until_held(std::chrono::milliseconds bound = std::chrono::minutes(1));
    // Lets the held open go on; later opens are not held.
    void release();

private:
    void watch();
    void allow(int file);

    Rule m_rule;
    int m_fanotify = -1;
    int m_stop = -1;  // an eventfd that ends the watch
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_held_file = -1;       // the held event's file, until it is released
    pid_t m_held_thread = 0;    // the thread whose open was held, once one was
    std::thread m_watcher;
};
