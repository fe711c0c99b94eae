#include "app/controller/app_controller.h"

#include "base/guarded.h"
#include "base/log.h"
#include "base/vl_error.h"

#include <locale>
#include <thread>

namespace {

constexpr std::chrono::milliseconds wait_after_play(200);

// True when the line begins with the word, compared in upper case in the process-wide
// locale, as the engine compares its command words.
bool begins_with_word(const std::wstring& line, const std::wstring& word)
{
    if (line.size() < word.size())
        return false;
    const std::locale locale;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::toupper(line[i], locale) != std::toupper(word[i], locale))
            return false;
    }
    return true;
}

template <class Signal, class Handler>
void connect_or_log(Signal& signal, const Handler& handler, const wchar_t* slot)
{
    try {
        signal.connect(handler);
    } catch (...) {
        write_log(std::wstring(L"error while registering event - ") + slot);
    }
}

}  // namespace

struct app_controller::gate_row {
    int controller_state;
    int engine_state;
    int other_engine_state;  // a second engine state that the row admits
    const wchar_t* word;
    bool (app_controller::*action)(const std::wstring& line);
};

// Rows in match order: for one pair of states the first matching word decides.
const app_controller::gate_row app_controller::gate[] = {
    {state_idle, engine_idle, engine_idle, L"analyze", &app_controller::start_analysing},
    {state_idle, engine_idle, engine_idle, L"edit", &app_controller::start_editing},
    {state_idle, engine_idle, engine_idle, L"play", &app_controller::start_playing},
    {state_analysing, engine_analysing, engine_idle, L"analyze", &app_controller::restart_analysing},
    {state_analysing, engine_analysing, engine_idle, L"reset", &app_controller::pass_reset},
    {state_playing, engine_playing, engine_idle, L"analyze", &app_controller::analyse_after_playing},
    {state_playing, engine_playing, engine_idle, L"edit", &app_controller::edit_after_playing},
    {state_playing, engine_playing, engine_idle, L"play", &app_controller::play_again},
    {state_playing, engine_playing, engine_idle, L"seek", &app_controller::seek},
    {state_playing, engine_playing, engine_idle, L"reset", &app_controller::stop_playing},
    {state_editing, engine_editing, engine_editing, L"reset", &app_controller::pass_reset},
};

app_controller::app_controller(engine_port& engine, sleeper wait) : engine(engine), wait(std::move(wait))
{
    analyze_timer().set_callback([this] { on_analyze_timer(); });
    player_timer().set_callback([this] { on_player_timer(); });
    edit_timer().set_callback([this] { on_edit_timer(); });
}

app_controller::~app_controller()
{
    try {
        engine.execute_command(L"reset");
    } catch (...) {
    }
    for (poll_timer* timer : {&analyze_timer(), &player_timer(), &edit_timer()}) {
        try {
            timer->stop();
            timer->set_callback(nullptr);
        } catch (...) {
        }
    }
}

void app_controller::sleep_ui_thread(std::chrono::milliseconds time)
{
    std::this_thread::sleep_for(time);
}

bool app_controller::execute(const std::wstring& command)
{
    try {
        const int engine_now = engine.state();
        for (const gate_row& row : gate) {
            if (row.controller_state != state)
                continue;
            if (row.engine_state != engine_now && row.other_engine_state != engine_now)
                continue;
            if (begins_with_word(command, row.word))
                return (this->*row.action)(command);
        }
        return false;
    } catch (const vl_error& error) {
        log_error(error);
        tell_user_signal(error.message().c_str(), false);
        return false;
    }
}

bool app_controller::start_analysing(const std::wstring& line)
{
    if (!passed_and_accepted(line))
        return false;
    analyze_timer().start();
    set_state(state_analysing);
    return true;
}

bool app_controller::start_editing(const std::wstring& line)
{
    if (!passed_and_accepted(line))
        return false;
    edit_timer().start();
    set_state(state_editing);
    return true;
}

bool app_controller::start_playing(const std::wstring& line)
{
    if (!passed_and_accepted(line))
        return false;
    player_timer().start();
    set_state(state_playing);
    wait(wait_after_play);
    return true;
}

bool app_controller::restart_analysing(const std::wstring& line)
{
    reset_engine();
    return passed_and_accepted(line);
}

bool app_controller::pass_reset(const std::wstring&)
{
    return reset_engine();
}

bool app_controller::analyse_after_playing(const std::wstring& line)
{
    leave_playing();
    return start_analysing(line);
}

bool app_controller::edit_after_playing(const std::wstring& line)
{
    leave_playing();
    return start_editing(line);
}

bool app_controller::play_again(const std::wstring& line)
{
    reset_engine();
    if (!passed_and_accepted(line))
        return false;
    wait(wait_after_play);
    return true;
}

bool app_controller::seek(const std::wstring& line)
{
    // Only a line spelt "seek" becomes a "play"; any other spelling reaches the engine as it is.
    std::wstring play_line = line;
    const std::size_t word = play_line.find(L"seek");
    if (word != std::wstring::npos)
        play_line.replace(word, 4, L"play");
    return play_again(play_line);
}

bool app_controller::stop_playing(const std::wstring&)
{
    leave_playing();
    return true;
}

bool app_controller::reset_engine()
{
    return engine.execute_command(L"reset") == 0;
}

bool app_controller::passed_and_accepted(const std::wstring& line)
{
    return engine.execute_command(line) == 0;
}

void app_controller::leave_playing()
{
    reset_engine();
    player_timer().stop();
    set_state(state_idle);
}

void app_controller::set_state(int new_state)
{
    state = new_state;
    status_signal(new_state);
}

void app_controller::register_ui_handler_read_time(const std::function<void(double)>& handler)
{
    connect_or_log(read_time_signal, handler, L"register_ui_handler_read_time()");
}

void app_controller::register_ui_handler_waveform(const std::function<void(const WaveformPeaks&)>& handler)
{
    // The waveform slot's failure has always been logged under the progress slot's name.
    connect_or_log(waveform_signal, handler, L"register_ui_handler_progress()");
}

void app_controller::register_ui_handler_full_time(const std::function<void(double)>& handler)
{
    connect_or_log(full_time_signal, handler, L"register_ui_handler_full_time()");
}

void app_controller::register_ui_handler_progress(const std::function<void(double)>& handler)
{
    connect_or_log(progress_signal, handler, L"register_ui_handler_progress()");
}

void app_controller::register_ui_handler_loaded_file(const std::function<void(bool)>& handler)
{
    connect_or_log(loaded_file_signal, handler, L"register_ui_handler_loaded_file()");
}

void app_controller::register_ui_handler_converted_file(const std::function<void(bool)>& handler)
{
    connect_or_log(converted_file_signal, handler, L"register_ui_handler_converted_file()");
}

void app_controller::register_ui_handler_status(const std::function<void(int)>& handler)
{
    connect_or_log(status_signal, handler, L"register_ui_handler_status()");
}

void app_controller::register_ui_handler_tell_user(const std::function<bool(const wchar_t*, bool)>& handler)
{
    connect_or_log(tell_user_signal, handler, L"register_ui_handler_tell_user()");
}

// Each body stops its timer and goes idle before it raises an end signal, so a handler that
// opens a modal box cannot see a second end.

void app_controller::on_analyze_timer()
{
    try {
        if (engine.state() == engine_idle) {
            analyze_timer().stop();
            set_state(state_idle);
            const std::wstring status = engine.status_text();
            if (status == L"success") {
                loaded_file_signal(true);
                full_time_signal(engine.duration());
                waveform_signal(engine.waveform());
            } else if (status == L"skip") {
                loaded_file_signal(true);
                full_time_signal(engine.duration());
                waveform_signal(WaveformPeaks());
            } else {
                loaded_file_signal(false);
                tell_user_signal(status.c_str(), false);
            }
            return;
        }
        if (engine.state() == engine_analysing)
            progress_signal(engine.progress());
        else
            analyze_timer().stop();
    } catch (const std::exception& error) {
        // The analyse body has always logged under the edit body's name.
        abandon_after_failure(analyze_timer(), L"app_controller::on_edit_timer()", error);
    }
}

void app_controller::on_edit_timer()
{
    try {
        if (engine.state() == engine_idle) {
            edit_timer().stop();
            set_state(state_idle);
            const std::wstring status = engine.status_text();
            // Whether a stop ended the edit is the engine's to say: one that came while the
            // output was replaced found the edit complete, and the new file is in place.
            if (engine.last_task_stopped()) {
                converted_file_signal(false);
            } else if (status == L"success") {
                progress_signal(engine.progress());
                converted_file_signal(true);
            } else {
                // The export box goes before the message about the failure shows.
                converted_file_signal(false);
                tell_user_signal(status.c_str(), false);
            }
            return;
        }
        if (engine.state() == engine_editing)
            progress_signal(engine.progress());
        else
            edit_timer().stop();
    } catch (const std::exception& error) {
        abandon_after_failure(edit_timer(), L"app_controller::on_edit_timer()", error);
    }
}

void app_controller::on_player_timer()
{
    try {
        if (engine.state() == engine_idle) {
            read_time_signal(engine.play_position());
            player_timer().stop();
            set_state(state_idle);
            // A playback that the engine refused (a file it cannot open, an effect that rejects
            // its arguments) ends at once; the user hears nothing and is told why.
            const std::wstring status = engine.status_text();
            if (status != L"success")
                tell_user_signal(status.c_str(), false);
        }
        if (engine.state() == engine_playing)
            read_time_signal(engine.play_position());
        else
            player_timer().stop();
    } catch (const std::exception& error) {
        abandon_after_failure(player_timer(), L"app_controller::on_player_timer()", error);
    }
}

void app_controller::abandon_after_failure(poll_timer& timer, const wchar_t* handler, const std::exception& error)
{
    timer.stop();
    state = state_idle;
    // Left running, the engine's task would go on unpolled and Pause or Stop could not reach it.
    if (engine.state() != engine_idle)
        reset_engine();
    status_signal(state_idle);
    log_handler_exception(handler, error);
}
