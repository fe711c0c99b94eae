/*
 * Checks app_controller against a scripted_engine, which records the lines it receives, and a
 * signal_recorder, which records the signals the controller raises. Timer bodies are called
 * directly rather than waiting for ticks. Most tests are tables: each case builds a fresh engine,
 * controller and recorder, drives the controller into a starting state through an accepted command
 * and clears what that left behind. It then sets what the engine reports and checks the lines the
 * engine received, the state, the signals, the running timers, the recorded sleeps and the log.
 */
#include "app/controller/app_controller.h"
#include "app/controller/poll_timer.h"
#include "base/log.h"
#include "scripted_engine.h"
#include "support/log_entries.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// These lines are what enter sends to reach each state, and several table rows send them again as
// the line under test.
const std::wstring analyze_line = L"analyze \"/m/a.wav\" 0.000000 0.000000 670";
const std::wstring play_line = L"play \"/m/a.wav\" trim 1.000000 2.000000";
const std::wstring edit_line = L"edit \"/m/a.wav\" \"/m/b.mp3\" trim 1.000000 2.000000";

// The running timers as letters: A analyse, P play, E edit.
std::string running_timers()
{
    // The letters are always in the order A, P, E, whichever timer started first, so an expected
    // string such as "A" or "E" can be compared directly.
    std::string running;
    if (analyze_timer().running())
        running += "A";
    if (player_timer().running())
        running += "P";
    if (edit_timer().running())
        running += "E";
    return running;
}

// Each test gets its own temporary folder, and logging goes to log.txt inside it so the tests can
// read back what was logged.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        configure_logging(m_log.wstring());
        restart();
    }

    // Drives the controller into the state through an accepted command, then forgets it all.
    void enter(int state)
    {
        // The idle state (0 in the tables) needs no command, so no line is sent and only the state
        // is checked. States 1, 2 and 4 are reached through the analyse, play and edit lines.
        const std::wstring* line = state == state_analysing ? &analyze_line
                                   : state == state_playing ? &play_line
                                   : state == state_editing ? &edit_line
                                                            : nullptr;
        if (line) {
            ASSERT_TRUE(m_controller->execute(*line));
        }
        ASSERT_EQ(m_controller->current_state(), state);
        // Clearing the engine's lines, the signals, the sleeps and the log setup means the checks
        // after this call see only what the case's own line or tick caused.
        m_engine.lines.clear();
        m_recorder->events.clear();
        m_sleeps.clear();
        configure_logging(m_log.wstring());
    }

    // m_log is initialised from m_folder, so m_folder must stay declared first. m_engine precedes
    // the controller, which works against it, and the recorder comes last; members are destroyed
    // in reverse order, recorder first.
    TempFolder m_folder;
    std::filesystem::path m_log = m_folder / "log.txt";
    scripted_engine m_engine;
    std::vector<std::chrono::milliseconds> m_sleeps;
    std::unique_ptr<app_controller> m_controller;
    std::unique_ptr<signal_recorder> m_recorder;

    // A new engine, controller and recorder for each case of a table.
    void restart()
    {
        // The recorder is built on the controller, so it goes first. Destroying the controller may
        // send a reset to the engine (see DestructionStopsTheEngineAndEveryTimer), which is why
        // the engine is replaced afterwards rather than before.
        m_recorder.reset();
        m_controller.reset();
        m_engine = scripted_engine();
        m_sleeps.clear();
        // The controller's sleep callback only records the requested duration, so no test waits;
        // an accepted play line records one 200 ms sleep.
        m_controller = std::make_unique<app_controller>(m_engine, [this](auto time) { m_sleeps.push_back(time); });
        m_recorder = std::make_unique<signal_recorder>(*m_controller);
    }
};

TEST_F(ControllerTest, GatePassesAdmittedLinesAndDropsTheRest)
{
    const std::wstring reset = L"reset";
    // answer is what the engine returns for the line (0 accepts it, other values refuse it);
    // passed lists every line that reached the engine; sleeps counts 200 ms sleeps.
    struct Case {
        int controller_state;
        int engine_state;
        std::wstring line;
        int answer;
        std::vector<std::wstring> passed;
        bool result;
        int state_after;
        std::vector<std::string> events;
        std::string timers;
        int sleeps;
    };
    // Example: while playing, a seek line reaches the engine as a reset followed by a play line
    // with the same path and position, and the controller stays in state 2 without a new status
    // signal.
    const std::vector<Case> cases = {
        // idle
        {0, 0, analyze_line, 0, {analyze_line}, true, 1, {"status 1"}, "A", 0},
        {0, 0, analyze_line, 1, {analyze_line}, false, 0, {}, "", 0},
        {0, 0, edit_line, 0, {edit_line}, true, 4, {"status 4"}, "E", 0},
        {0, 0, L"EDIT x", 2, {L"EDIT x"}, false, 0, {}, "", 0},
        {0, 0, play_line, 0, {play_line}, true, 2, {"status 2"}, "P", 1},
        {0, 0, play_line, 2, {play_line}, false, 0, {}, "", 0},
        {0, 0, reset, 0, {}, false, 0, {}, "", 0},
        {0, 0, L"seek \"/m/a.wav\" trim 3.000000", 0, {}, false, 0, {}, "", 0},
        {0, 0, L"record \"/m/r.wav\"", 0, {}, false, 0, {}, "", 0},
        {0, 2, play_line, 0, {}, false, 0, {}, "", 0},
        // analysing
        {1, 1, L"analyze \"/m/c.wav\" 0 0 670", 0, {reset, L"analyze \"/m/c.wav\" 0 0 670"}, true, 1, {}, "A", 0},
        {1, 0, reset, 0, {reset}, true, 1, {}, "A", 0},
        {1, 1, reset, 0, {reset}, true, 1, {}, "A", 0},
        {1, 1, play_line, 0, {}, false, 1, {}, "A", 0},
        {1, 1, edit_line, 0, {}, false, 1, {}, "A", 0},
        {1, 2, reset, 0, {}, false, 1, {}, "A", 0},
        // playing
        {2, 2, analyze_line, 0, {reset, analyze_line}, true, 1, {"status 0", "status 1"}, "A", 0},
        {2, 0, edit_line, 0, {reset, edit_line}, true, 4, {"status 0", "status 4"}, "E", 0},
        {2, 2, edit_line, 1, {reset, edit_line}, false, 0, {"status 0"}, "", 0},
        {2, 2, L"play \"/m/a.wav\" trim 5.000000", 0, {reset, L"play \"/m/a.wav\" trim 5.000000"}, true, 2, {}, "P", 1},
        {2, 2, L"seek \"/m/seek.wav\" trim 3.000000", 0, {reset, L"play \"/m/seek.wav\" trim 3.000000"}, true, 2, {}, "P", 1},
        {2, 2, L"SEEK \"/m/a.wav\"", 2, {reset, L"SEEK \"/m/a.wav\""}, false, 2, {}, "P", 0},
        {2, 0, reset, 0, {reset}, true, 0, {"status 0"}, "", 0},
        {2, 3, reset, 0, {}, false, 2, {}, "P", 0},
        {2, 2, L"resume", 0, {}, false, 2, {}, "P", 0},
        // editing
        {4, 3, reset, 0, {reset}, true, 4, {}, "E", 0},
        {4, 0, reset, 0, {}, false, 4, {}, "E", 0},
        {4, 3, play_line, 0, {}, false, 4, {}, "E", 0},
        {4, 3, analyze_line, 0, {}, false, 4, {}, "E", 0},
    };
    for (const Case& c : cases) {
        // The wide line is narrowed character by character for the trace; every line here is
        // ASCII, so nothing is lost.
        SCOPED_TRACE(testing::Message() << "state " << c.controller_state << " engine " << c.engine_state
                                        << " line " << std::string(c.line.begin(), c.line.end()));
        restart();
        enter(c.controller_state);
        // The engine's state and answer are set only after enter, so the command that enter sends
        // is not affected by them.
        m_engine.engine_state = c.engine_state;
        m_engine.answer = c.answer;

        EXPECT_EQ(m_controller->execute(c.line), c.result);
        EXPECT_EQ(m_engine.lines, c.passed);
        EXPECT_EQ(m_controller->current_state(), c.state_after);
        EXPECT_EQ(m_recorder->events, c.events);
        EXPECT_EQ(running_timers(), c.timers);
        // Builds c.sleeps copies of 200 ms; most rows expect none.
        EXPECT_EQ(m_sleeps, std::vector<std::chrono::milliseconds>(c.sleeps, std::chrono::milliseconds(200)));
    }
}

// With refuse_arguments the engine rejects the line with "bad option", which reaches the user
// through a single tell signal.
TEST_F(ControllerTest, RefusedArgumentsAreLoggedAndToldOnceLeavingTheStateAsItWas)
{
    struct Case {
        int controller_state;
        std::wstring line;
        std::vector<std::wstring> passed;
        int state_after;
        std::vector<std::string> events;
        std::string timers;
    };
    const std::vector<Case> cases = {
        {0, play_line, {play_line}, 0, {"tell bad option"}, ""},
        {0, edit_line, {edit_line}, 0, {"tell bad option"}, ""},
        // The play timer is already stopped when the edit line is refused.
        {2, edit_line, {L"reset", edit_line}, 0, {"status 0", "tell bad option"}, ""},
        // Playing goes on being polled; the next tick finds the engine idle.
        {2, play_line, {L"reset", play_line}, 2, {"tell bad option"}, "P"},
    };
    for (const Case& c : cases) {
        restart();
        enter(c.controller_state);
        m_engine.refuse_arguments = true;

        EXPECT_FALSE(m_controller->execute(c.line));
        EXPECT_EQ(m_engine.lines, c.passed);
        EXPECT_EQ(m_controller->current_state(), c.state_after);
        EXPECT_EQ(m_recorder->events, c.events);
        EXPECT_EQ(running_timers(), c.timers);
        // Even a refused play line records no sleep; the tables above show the sleep only after an
        // accepted play.
        EXPECT_TRUE(m_sleeps.empty());
        // The message, then the location as one framed entry.
        const std::vector<std::string> entries = read_log_entries(m_log);
        // Six entries are expected; only the first four are checked here. The fourth names the
        // header where the scripted engine raised the refusal.
        ASSERT_EQ(entries.size(), 6u);
        EXPECT_EQ(entries[0], "bad option");
        EXPECT_EQ(entries[1], std::string(55, '='));
        EXPECT_TRUE(entries[2].starts_with("Function: ")) << entries[2];
        EXPECT_TRUE(entries[3].ends_with("scripted_engine.h")) << entries[3];
    }
}

// Each row calls one timer body once. When the engine reports a state that does not belong to the
// controller's state, the timer stops with no signal and the controller's state is left as it was.
TEST_F(ControllerTest, TimerBodiesEndTheirStateBeforeRaisingTheEndSignalsInOrder)
{
    using body = void (app_controller::*)();
    const body analyse = &app_controller::on_analyze_timer;
    const body play = &app_controller::on_player_timer;
    const body edit = &app_controller::on_edit_timer;
    // The analysis row whose progress callback throws expects this text, which names the edit
    // timer body even though the analyse body runs.
    const std::string progress_log = "app_controller::on_edit_timer() - std::exception( view broke )";
    struct Case {
        const char* name;
        int controller_state;
        int engine_state;
        std::wstring status;
        // throw_on names the recorded signal whose handler throws; "-" matches none of the signals
        // recorded here, so nothing throws.
        std::string throw_on;
        body tick;
        std::vector<std::string> events;
        std::vector<std::wstring> passed;
        int state_after;
        std::string timers;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {"analysing", 1, 1, L"success", "-", analyse, {"progress 0.25"}, {}, 1, "A", {}},
        {"analysed", 1, 0, L"success", "-", analyse, {"status 0", "loaded true", "full_time 2", "waveform 2"}, {}, 0, "", {}},
        {"analysis skipped", 1, 0, L"skip", "-", analyse, {"status 0", "loaded true", "full_time 2", "waveform 0"}, {}, 0, "", {}},
        {"load failed", 1, 0, L"can not open /m/a.wav", "-", analyse,
         {"status 0", "loaded false", "tell can not open /m/a.wav"}, {}, 0, "", {}},
        {"foreign engine state", 1, 2, L"success", "-", analyse, {}, {}, 1, "", {}},
        {"editing", 4, 3, L"success", "-", edit, {"progress 0.25"}, {}, 4, "E", {}},
        {"edited", 4, 0, L"success", "-", edit, {"status 0", "progress 0.25", "converted true"}, {}, 0, "", {}},
        {"edit failed", 4, 0, L"can not write", "-", edit, {"status 0", "converted false", "tell can not write"}, {}, 0, "", {}},
        {"edit in foreign state", 4, 1, L"success", "-", edit, {}, {}, 4, "", {}},
        {"playing", 2, 2, L"success", "-", play, {"read_time 1.5"}, {}, 2, "P", {}},
        {"playback ended", 2, 0, L"success", "-", play, {"read_time 1.5", "status 0"}, {}, 0, "", {}},
        {"playback refused", 2, 0, L"Failed in creating filter.", "-", play,
         {"read_time 1.5", "status 0", "tell Failed in creating filter."}, {}, 0, "", {}},
        {"play in foreign state", 2, 3, L"success", "-", play, {}, {}, 2, "", {}},
        // A throwing view callback stops the engine's task too, so Pause and Stop are not lost.
        {"play callback throws", 2, 2, L"success", "read_time", play, {"read_time 1.5", "status 0"}, {L"reset"}, 0, "",
         {"app_controller::on_player_timer() - std::exception( view broke )"}},
        {"progress callback throws", 1, 1, L"success", "progress", analyse, {"progress 0.25", "status 0"}, {L"reset"}, 0,
         "", {progress_log}},
        {"edit end callback throws", 4, 0, L"success", "converted", edit,
         {"status 0", "progress 0.25", "converted true", "status 0"}, {}, 0, "",
         {"app_controller::on_edit_timer() - std::exception( view broke )"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        enter(c.controller_state);
        m_engine.engine_state = c.engine_state;
        m_engine.status = c.status;
        m_recorder->throw_on = c.throw_on;

        ((*m_controller).*c.tick)();
        EXPECT_EQ(m_recorder->events, c.events);
        EXPECT_EQ(m_engine.lines, c.passed);
        EXPECT_EQ(m_controller->current_state(), c.state_after);
        EXPECT_EQ(running_timers(), c.timers);
        // The log must match exactly: empty for rows where nothing throws, one entry naming the
        // timer body and the exception text otherwise.
        EXPECT_EQ(read_log_entries(m_log), c.log);
    }
}

// A reset sent while editing keeps the controller in state 4, and the next edit tick decides the
// outcome from what the engine reports about the reset.
TEST_F(ControllerTest, AResetEditEndsAsTheEngineSaysItEnded)
{
    struct Case {
        const char* name;
        bool reset_finds_task_complete;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        // Stopped: the old file stays, although the engine's status says "success".
        {"stopped", false, {"status 0", "converted false"}},
        // The reset came while the edit replaced its output: the new file is in place.
        {"too late to stop", true, {"status 0", "progress 0.25", "converted true"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // Each row starts from a fresh edit, so the flag below affects only this reset.
        enter(state_editing);
        m_engine.reset_finds_task_complete = c.reset_finds_task_complete;
        EXPECT_TRUE(m_controller->execute(L"reset"));
        EXPECT_EQ(m_engine.lines, std::vector<std::wstring>{L"reset"});
        m_controller->on_edit_timer();
        EXPECT_EQ(m_recorder->events, c.events);

        // The next edit is reported on its own merits.
        enter(state_editing);
        m_engine.engine_state = engine_idle;
        m_controller->on_edit_timer();
        EXPECT_EQ(m_recorder->events, (std::vector<std::string>{"status 0", "progress 0.25", "converted true"}));
    }
}

// The analyse timer is started by hand, so two timers run at once; destroying the controller must
// send a single reset and stop both.
TEST_F(ControllerTest, DestructionStopsTheEngineAndEveryTimer)
{
    enter(state_playing);
    analyze_timer().start();
    // The recorder refers to the controller, so it is destroyed first.
    m_recorder.reset();
    m_controller.reset();
    EXPECT_EQ(m_engine.lines, std::vector<std::wstring>{L"reset"});
    EXPECT_EQ(running_timers(), "");
}

// A handler whose copy throws cannot be registered.
struct throws_when_copied {
    throws_when_copied() = default;
    throws_when_copied(throws_when_copied&&) = default;
    // A registration that copies the handler receives this exception; the move constructor stays
    // non-throwing, so only the copy fails.
    throws_when_copied(const throws_when_copied&) { throw std::runtime_error("copy"); }
    // Accepts any arguments, so the same object fits every handler slot.
    template <class... Args>
    bool operator()(Args&&...) const
    {
        return true;
    }
};

// The recorder's handlers are registered first, so each failing registration that follows must
// leave the earlier handler in that slot working.
TEST_F(ControllerTest, FailedRegistrationIsLoggedAndLeavesTheOtherHandlersWorking)
{
    struct Case {
        // app_controller is passed as its app_core base, where the register functions live.
        std::function<void(app_core&)> register_failing;
        std::string log;
    };
    const std::string prefix = "error while registering event - ";
    const std::vector<Case> cases = {
        {[](app_core& core) { core.register_ui_handler_read_time(throws_when_copied()); }, "register_ui_handler_read_time()"},
        // The waveform slot's failure is logged under the progress slot's name.
        {[](app_core& core) { core.register_ui_handler_waveform(throws_when_copied()); }, "register_ui_handler_progress()"},
        {[](app_core& core) { core.register_ui_handler_full_time(throws_when_copied()); }, "register_ui_handler_full_time()"},
        {[](app_core& core) { core.register_ui_handler_progress(throws_when_copied()); }, "register_ui_handler_progress()"},
        {[](app_core& core) { core.register_ui_handler_loaded_file(throws_when_copied()); }, "register_ui_handler_loaded_file()"},
        {[](app_core& core) { core.register_ui_handler_converted_file(throws_when_copied()); },
         "register_ui_handler_converted_file()"},
        {[](app_core& core) { core.register_ui_handler_status(throws_when_copied()); }, "register_ui_handler_status()"},
        {[](app_core& core) { core.register_ui_handler_tell_user(throws_when_copied()); }, "register_ui_handler_tell_user()"},
    };
    for (const Case& c : cases) {
        // Logging is configured again for each case, so each registration's log is checked on its
        // own as exactly one entry.
        configure_logging(m_log.wstring());
        c.register_failing(*m_controller);
        EXPECT_EQ(read_log_entries(m_log), std::vector<std::string>{prefix + c.log});
    }
    // Drops whatever the recorder collected while the failing registrations ran, so only the
    // analysis that follows is compared.
    m_recorder->events.clear();
    ASSERT_TRUE(m_controller->execute(analyze_line));
    // An idle engine makes the analyse tick end the analysis, raising the full chain of end
    // signals through the recorder's handlers.
    m_engine.engine_state = engine_idle;
    m_controller->on_analyze_timer();
    EXPECT_EQ(m_recorder->events,
              (std::vector<std::string>{"status 1", "status 0", "loaded true", "full_time 2", "waveform 2"}));
}

}  // namespace
