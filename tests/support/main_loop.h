#pragma once
// Driving GLib's default main context from a test.

#include <glib.h>

#include <chrono>

// Runs the default main context until the condition holds; false when it did not within the
// bound (generous: a busy machine is slow). Never blocks in the loop, so that a condition made
// true by another thread is seen too.
template <class Condition>
bool run_until(Condition done, std::chrono::milliseconds bound = std::chrono::minutes(1))
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(2000);
    }
    return true;
}
