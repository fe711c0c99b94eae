#pragma once
// The controller between the main view and the audio engine. It keeps a state of its own,
// passes a command line to the engine only when its state and the engine's allow it, polls the
// engine on thread timers while analysing, playing or editing, and turns what it reads into
// the view's callbacks. UI thread only; the engine is read afresh at every decision.
//
// Command gate (controller state, engine state, first matching word -> actions); every other
// combination is dropped without effect:
//   idle       idle           analyze/edit/play  pass; if accepted start the state's timer
//                                                and enter it ("play" then waits 200 ms)
//   analysing  analysing/idle analyze            pass "reset", pass the line
//                             reset              pass "reset" (the timer ends the state)
//   playing    playing/idle   analyze/edit       pass "reset", leave playing, go on as idle
//                             play               pass "reset", pass the line, wait if accepted
//                             seek               as play, with its first "seek" made "play"
//                             reset              pass "reset", leave playing
//   editing    editing        reset              pass "reset" (the timer ends the state)

#include "app/controller/app_core.h"
#include "app/controller/engine_port.h"
#include "app/controller/poll_timer.h"

#include <boost/signals2/signal.hpp>

#include <chrono>
#include <functional>
#include <string>

// Controller states, as raised by the status callback.
enum controller_state : int { state_idle = 0, state_analysing = 1, state_playing = 2, state_editing = 4 };

class app_controller : public app_core {
public:
    // Holds the UI thread for the given time (the wait after an accepted "play").
    using sleeper = std::function<void(std::chrono::milliseconds)>;

    // The controller takes over the process-wide timer callbacks while it lives.
    explicit app_controller(engine_port& engine, sleeper wait = sleep_ui_thread);
    // Stops the engine's work and the timers; swallows every failure.
    ~app_controller() override;
    app_controller(const app_controller&) = delete;
    app_controller& operator=(const app_controller&) = delete;

    bool execute(const std::wstring& command) override;

    void register_ui_handler_read_time(const std::function<void(double)>& handler) override;
    void register_ui_handler_waveform(const std::function<void(const WaveformPeaks&)>& handler) override;
    void register_ui_handler_full_time(const std::function<void(double)>& handler) override;
    void register_ui_handler_progress(const std::function<void(double)>& handler) override;
    void register_ui_handler_loaded_file(const std::function<void(bool)>& handler) override;
    void register_ui_handler_converted_file(const std::function<void(bool)>& handler) override;
    void register_ui_handler_status(const std::function<void(int)>& handler) override;
    void register_ui_handler_tell_user(const std::function<bool(const wchar_t*, bool)>& handler) override;

    int current_state() const { return state; }

    // Timer bodies, one tick each.
    void on_analyze_timer();
    void on_player_timer();
    void on_edit_timer();

    static void sleep_ui_thread(std::chrono::milliseconds time);

private:
    struct gate_row;
    static const gate_row gate[];

    bool start_analysing(const std::wstring& line);
    bool start_editing(const std::wstring& line);
    bool start_playing(const std::wstring& line);
    bool restart_analysing(const std::wstring& line);
    bool pass_reset(const std::wstring& line);
    bool analyse_after_playing(const std::wstring& line);
    bool edit_after_playing(const std::wstring& line);
    bool play_again(const std::wstring& line);
    bool seek(const std::wstring& line);
    bool stop_playing(const std::wstring& line);

    bool reset_engine();
    bool passed_and_accepted(const std::wstring& line);
    void leave_playing();
    void set_state(int state);
    // A timer body's handler: stop its timer, stop the engine when still busy, go idle.
    void abandon_after_failure(poll_timer& timer, const wchar_t* handler, const std::exception& error);

    engine_port& engine;
    sleeper wait;
    int state = state_idle;

    boost::signals2::signal<void(bool)> loaded_file_signal;
    boost::signals2::signal<void(const WaveformPeaks&)> waveform_signal;
    boost::signals2::signal<void(bool)> converted_file_signal;
    boost::signals2::signal<bool(const wchar_t*, bool)> tell_user_signal;
    boost::signals2::signal<void(double)> read_time_signal;
    boost::signals2::signal<void(double)> full_time_signal;
    boost::signals2::signal<void(int)> status_signal;
    boost::signals2::signal<void(double)> progress_signal;
};
