#include "platform/audio/event.h"

#include <gtest/gtest.h>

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
    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        signalled.set();
    });
    EXPECT_EQ(audio::wait_any({&idle, &signalled}, 60s), 1u);
    setter.join();
}
