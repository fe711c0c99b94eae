/*
 * Checks thread timers driven by the GLib main context: ids are not 0, a timer can kill itself
 * from its callback, unknown ids are refused, and timers keep firing in a nested loop even when a
 * callback throws.
 */
#include "platform/ui/thread_timer.h"

#include "support/main_loop.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace {

TEST(ThreadTimerTest, FiresWithItsNonZeroIdUntilKilledFromItsOwnCallback)
{
    int ticks = 0;
    unsigned seen = 0;
    const unsigned id = ui::SetTimer(1, [&](unsigned timer) {
        seen = timer;
        if (++ticks == 3)
            ui::KillTimer(timer);
    });
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(run_until([&] { return ticks == 3; })) << "the timer did not fire three times";
    EXPECT_EQ(seen, id);
    // Waiting 20 ms and then draining every pending event without blocking gives a killed timer
    // the chance to fire again; the count must stay 3.
    g_usleep(20000);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(ui::KillTimer(id));
}

TEST(ThreadTimerTest, KillingZeroOrUnknownIdsIsHarmless)
{
    EXPECT_FALSE(ui::KillTimer(0));
    EXPECT_FALSE(ui::KillTimer(987654));
}

TEST(ThreadTimerTest, KeepsFiringInsideANestedLoopAndSurvivesAThrowingCallback)
{
    int outer_ticks = 0;
    int thrown = 0;
    const unsigned thrower = ui::SetTimer(1, [&](unsigned) {
        ++thrown;
        throw std::runtime_error("from a timer");
    });
    const unsigned ticker = ui::SetTimer(1, [&](unsigned) { ++outer_ticks; });
    GMainLoop* nested = g_main_loop_new(nullptr, FALSE);
    const unsigned stopper = ui::SetTimer(1, [&](unsigned self) {
        // thrown reaching 2 shows the throwing timer fired again after its first throw.
        if (outer_ticks >= 5 && thrown >= 2) {
            ui::KillTimer(self);
            g_main_loop_quit(nested);
        }
    });
    g_main_loop_run(nested);
    g_main_loop_unref(nested);
    EXPECT_GE(outer_ticks, 5);
    // Timers still alive are killed with true; stopper already killed itself, so it gives false.
    EXPECT_TRUE(ui::KillTimer(thrower));
    EXPECT_TRUE(ui::KillTimer(ticker));
    EXPECT_FALSE(ui::KillTimer(stopper));
}

}  // namespace
