#pragma once
// Signalling events between threads: a manual-reset event stays set until reset, an auto-reset
// event is consumed by the one wait that sees it. wait_any waits for the first of several.

#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace audio {

class Event {
public:
    enum class Reset { automatic, manual };

    explicit Event(Reset reset, bool initially_set = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    // True when the event was (or became) set within the time; consumes an auto-reset event.
    bool wait(std::chrono::milliseconds timeout);

private:
    friend std::optional<std::size_t> wait_any(std::initializer_list<Event*>, std::chrono::milliseconds);
    // Waiters on several events share one wake-up: every event they wait for notifies it.
    struct Waiter {
        std::mutex mutex;
        std::condition_variable wake;
    };

    bool take_locked();   // the caller holds m_mutex

    const Reset m_reset;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_set;
    std::vector<std::shared_ptr<Waiter>> m_waiters;
};

// Waits until one of the events is set, at most the time given. Returns the index of the first
// set event (consuming it when it resets automatically), or nothing on time-out.
std::optional<std::size_t> wait_any(std::initializer_list<Event*> events, std::chrono::milliseconds timeout);

}  // namespace audio
