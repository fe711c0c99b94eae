#include "platform/audio/event.h"
#include "support/eventually.h"
#include "support/thread_state.h"

#include <gtest/gtest.h>

#include <linux/futex.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>

using namespace std::chrono_literals;
using audio::Event;

namespace {

// Whether the thread of this process sleeps in a timed futex wait, the wait of a condition
// variable until a time.
bool asleep_in_timed_wait(pid_t thread)
{
    const std::optional<FutexWait> wait = futex_wait_of(getpid(), thread);
    return wait && wait->command == FUTEX_WAIT_BITSET;
}

}  // namespace

TEST(Event, AutomaticResetIsConsumedByOneWaitManualStaysSet)
{
    struct Case {
        Event::Reset reset;
        bool second_wait;
    };
    for (const Case& c : {Case{Event::Reset::automatic, false}, Case{Event::Reset::manual, true}}) {
        Event event(c.reset);
        EXPECT_FALSE(event.wait(0ms));
        event.set();
        EXPECT_TRUE(event.wait(0ms));
        EXPECT_EQ(event.wait(0ms), c.second_wait);
        event.reset();
        EXPECT_FALSE(event.wait(0ms));
    }
}

TEST(Event, WaitAnyAnswersTheFirstSetEventOrNothingOnTimeout)
{
    Event first(Event::Reset::automatic);
    Event second(Event::Reset::automatic);
    Event manual(Event::Reset::manual, true);
    EXPECT_EQ(audio::wait_any({&first, &second}, 1ms), std::nullopt);
    second.set();
    EXPECT_EQ(audio::wait_any({&first, &second}, 1ms), 1u);
    EXPECT_EQ(audio::wait_any({&first, &second}, 1ms), std::nullopt);   // consumed
    EXPECT_EQ(audio::wait_any({&first, &manual}, 1ms), 1u);
    EXPECT_EQ(audio::wait_any({&first, &manual}, 1ms), 1u);             // stays set
}

TEST(Event, SetOnAnotherThreadEndsAWaitAny)
{
    Event idle(Event::Reset::automatic);
    Event signalled(Event::Reset::automatic);
    std::atomic<pid_t> waiter_id{0};
    std::atomic<bool> returned{false};
    std::optional<std::size_t> woken;
    std::thread waiter([&] {
        waiter_id = gettid();
        woken = audio::wait_any({&idle, &signalled}, 60s);
        returned = true;
    });
    // Set only once the waiter sleeps inside the wait: a set before it would be taken without
    // any waiting, and the wake-up would go untested.
    EXPECT_TRUE(eventually([&] { return waiter_id != 0 && asleep_in_timed_wait(waiter_id); })) << "the wait did not begin";
    EXPECT_FALSE(returned) << "the wait ended with nothing set";
    signalled.set();
    // Well within the wait's own time, so that a wait that only timed out is not taken for a wake-up.
    EXPECT_TRUE(eventually([&] { return returned.load(); }, 30s)) << "the set did not end the wait";
    waiter.join();
    EXPECT_EQ(woken, 1u);
}
