#pragma once
// Waiting for a condition in tests that run beside other programs: polls it, with a bound
// generous enough for a busy machine, never a fixed sleep in its place.

#include <chrono>
#include <thread>

// Polls the condition every 20 ms until it holds; false when it did not within the bound.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds bound = std::chrono::minutes(1))
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
