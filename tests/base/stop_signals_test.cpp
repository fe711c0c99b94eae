#include "base/stop_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

namespace {

// In a child process: the signal is recorded and wakes the descriptor instead of ending the
// process, which then ends by that signal when it is done.
void take_stop_signal_then_end(int number)
{
    stop_signals::install();
    raise(number);
    pollfd watch{stop_signals::descriptor(), POLLIN, 0};
    if (stop_signals::requested() != number || poll(&watch, 1, 0) != 1 ||
        stop_signals::wait_for(std::chrono::milliseconds(0)) != number) {
        std::fputs("not recorded", stderr);
        _exit(1);
    }
    stop_signals::end_by_request();
}

TEST(StopSignalsTest, AStopSignalIsRecordedAndTheProcessEndsByItAfterwards)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        EXPECT_EXIT(take_stop_signal_then_end(number), ::testing::KilledBySignal(number), "") << number;
}

TEST(StopSignalsTest, ASecondSignalWhileStoppingEndsTheProcessAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto signal_twice = [] {
        stop_signals::install();
        raise(SIGINT);
        raise(SIGTERM);
        _exit(0);
    };
    EXPECT_EXIT(signal_twice(), ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
