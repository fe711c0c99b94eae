#include "platform/audio/event.h"
#include "support/eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

using namespace std::chrono_literals;
using audio::Event;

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
    std::atomic<bool> waiting{false}, returned{false};
    std::optional<std::size_t> woken;
    std::thread waiter([&] {
        waiting = true;
        woken = audio::wait_any({&idle, &signalled}, 60s);
        returned = true;
    });
    // Once the wait has begun, a short hold: it goes on while nothing is set.
    EXPECT_TRUE(eventually([&] { return waiting.load(); })) << "the wait did not begin";
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(returned) << "the wait ended with nothing set";
    signalled.set();
    EXPECT_TRUE(eventually([&] { return returned.load(); })) << "the set did not end the wait";
    waiter.join();
    EXPECT_EQ(woken, 1u);
}
