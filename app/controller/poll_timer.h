#pragma once
// The controller's three polling timers: process-wide thread timers on the UI thread's main
// loop, each with its own callback. A tick calls the callback; when it throws, the timer
// stops and the exception is logged ("timerproc - std::exception( ... )"), so nothing unwinds
// into the main loop. An empty callback counts as a throwing one. UI thread only.

#include <functional>

class poll_timer {
public:
    explicit poll_timer(unsigned period_ms) : m_period_ms(period_ms) {}
    poll_timer(const poll_timer&) = delete;
    poll_timer& operator=(const poll_timer&) = delete;

    // Starts the timer unless it already runs.
    void start();
    // Stops the timer; stopping a stopped timer is harmless.
    void stop();
    bool running() const { return m_id != 0; }
    unsigned period_ms() const { return m_period_ms; }

    void set_callback(std::function<void()> callback) { m_callback = std::move(callback); }

private:
    void tick();

    const unsigned m_period_ms;
    unsigned m_id = 0;
    std::function<void()> m_callback;
};

poll_timer& analyze_timer();  // 100 ms, while analysing
poll_timer& player_timer();   // 333 ms, while playing
poll_timer& edit_timer();     // 100 ms, while editing
