/*
 * Drives app_controller and poll_timer on a GLib main loop. The first test starts an analysis on a
 * scripted engine from an idle callback that then spins a nested loop, and checks that progress
 * ticks keep coming inside it and stop once the engine goes idle. The second gives a poll_timer
 * callbacks that throw or are empty and checks that the timer stops itself, with one log entry for
 * each.
 */
#include "app/controller/app_controller.h"
#include "app/controller/poll_timer.h"
#include "base/log.h"
#include "scripted_engine.h"
#include "support/log_entries.h"
#include "support/temp_folder.h"

#include "support/main_loop.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace {

TEST(PollTimerTest, AnalysisProgressTicksEveryTenthSecondAlsoInsideAModalLoop)
{
    scripted_engine engine;
    app_controller controller(engine, [](auto) {});
    int ticks = 0;
    int modal_ticks = 0;
    bool in_modal_loop = false;
    bool loaded = false;
    controller.register_ui_handler_progress([&](double) {
        ++ticks;
        // A bool adds 0 or 1, so only ticks that arrive while click's nested run_until is spinning
        // count as modal.
        modal_ticks += in_modal_loop;
        // The eighth tick idles the scripted engine, which ends the analysis, so the assertions
        // below expect exactly eight ticks.
        if (ticks == 8)
            engine.engine_state = engine_idle;
    });
    controller.register_ui_handler_loaded_file([&](bool ok) { loaded = ok; });

    const gint64 started = g_get_monotonic_time();
    auto click = [&] {
        EXPECT_TRUE(controller.execute(L"analyze \"/m/a.wav\" 0 0 670"));
        in_modal_loop = true;
        EXPECT_TRUE(run_until([&] { return modal_ticks >= 3; })) << "the timer did not tick in the modal loop";
        in_modal_loop = false;
    };
    // Running click from an idle source puts its run_until inside the outer one below, which is
    // what makes it a nested, modal loop.
    g_idle_add(
        [](gpointer handler) -> gboolean {
            (*static_cast<decltype(click)*>(handler))();
            // Removing the source makes click run only once.
            return G_SOURCE_REMOVE;
        },
        &click);
    EXPECT_TRUE(run_until([&] { return loaded; })) << "the load did not end";
    const gint64 elapsed_ms = (g_get_monotonic_time() - started) / 1000;

    EXPECT_TRUE(loaded);
    EXPECT_EQ(ticks, 8);
    EXPECT_EQ(modal_ticks, 3);
    // Nine ticks of 100 ms each cannot pass in less than 900 ms.
    EXPECT_GE(elapsed_ms, 900);
    EXPECT_FALSE(analyze_timer().running());
    EXPECT_EQ(controller.current_state(), state_idle);
}

TEST(PollTimerTest, ThrowingOrEmptyCallbackStopsTheTimerAndIsLogged)
{
    TempFolder folder;
    const std::filesystem::path log = folder / "log.txt";
    struct Case {
        std::function<void()> callback;
        std::string log;
    };
    // The third expected entry is the 28-character prefix plus 226 x's, 254 characters in all, so
    // the 300-character message is cut short.
    const std::vector<Case> cases = {
        {[] { throw std::runtime_error("tick failed"); }, "timerproc - std::exception( tick failed )"},
        {nullptr, "timerproc - std::exception( bad_function_call )"},
        {[] { throw std::runtime_error(std::string(300, 'x')); },
         "timerproc - std::exception( " + std::string(254 - 28, 'x')},
    };
    poll_timer timer(1);
    for (const Case& c : cases) {
        configure_logging(log.wstring());
        timer.set_callback(c.callback);
        timer.start();
        EXPECT_TRUE(run_until([&] { return !timer.running(); })) << "the timer did not stop";
        EXPECT_FALSE(timer.running());
        EXPECT_EQ(read_log_entries(log), std::vector<std::string>{c.log});
    }
}

}  // namespace
