/*
 * Runs text commands through a process-wide manager that holds at most one session, an analysis or
 * a task, and keeps the audio engine started for its lifetime. Control words act on the current
 * sessions in any state; starting words need the idle state, which each session's finished
 * callback restores. Every start clears the last results and releases the previous sessions first,
 * and the getters cache the last value they read so they keep answering after a session ends.
 */
#include "engine/tasks/task_manager.h"

#include "base/text_convert.h"

#include "engine/tasks/audio_engine.h"
#include "engine/command/command_line.h"
#include "engine/tasks/engine_status.h"
#include "engine/tasks/load_session.h"
#include "engine/command/option_numbers.h"
#include "engine/command/options_parser.h"
#include "engine/sox_effects/position_parser.h"
#include "engine/command/trim_selection.h"
#include "engine/tasks/task_session.h"

#include <algorithm>
#include <locale>

namespace {

// Whether the line begins with the word, compared in upper case in the process-wide locale.
bool begins_with_word(const std::wstring& line, const wchar_t* word)
{
    const std::locale locale;
    std::size_t i = 0;
    // Only the word's length is compared, so "playback" begins with "play" and "Reset now" with
    // "reset".
    for (; word[i] != L'\0'; ++i) {
        if (i >= line.size() || std::toupper(line[i], locale) != std::toupper(word[i], locale))
            return false;
    }
    return true;
}

// A decimal number filling the text (blanks around it allowed); 0.0 when it does not parse.
double decimal_or_zero(const std::wstring& text)
{
    return read_real(wide_to_narrow(text).c_str()).value_or(0.0);
}

// A whole number filling the text; 0 when it does not parse or is negative.
std::uint32_t count_or_zero(const std::wstring& text)
{
    // A negative number becomes 0 before the cast, so "-5" never wraps to a large count.
    return static_cast<std::uint32_t>(std::max(0, read_integer(wide_to_narrow(text).c_str()).value_or(0)));
}

// Seconds of a time argument; 0 for a sample count ("Ns"), which needs the input's rate, and
// for anything that is not a position.
double time_seconds_or_zero(std::string_view text)
{
    constexpr double microseconds = 1e6;
    if (text.ends_with('s'))
        return 0.0;
    // The position is asked for in units of a microsecond and then divided back to seconds.
    const std::optional<std::uint64_t> position = parse_position(text, microseconds);
    return position ? static_cast<double>(*position) / microseconds : 0.0;
}

// The length argument of the task's first "trim"; 0 when it has none.
double first_trim_length(const TaskParameters& parameters)
{
    const UserEffect* trim = first_trim(parameters);
    // A trim without a length argument gives 0, which makes an edit's progress read 0.
    return trim && trim->argc >= 2 ? time_seconds_or_zero(trim->argv[1]) : 0.0;
}

}  // namespace

TaskManager::TaskManager()
{
    start_audio_engine();
}

TaskManager::~TaskManager()
{
    // The sessions are stopped before they are released and before the audio engine stops; the
    // catch keeps an exception from a stop out of the destructor.
    try {
        if (m_load_session)
            m_load_session->stop();
        if (m_task_session)
            m_task_session->stop();
    } catch (...) {
    }
    m_task_session.reset();
    m_load_session.reset();
    stop_audio_engine();
}

TaskManager& TaskManager::instance()
{
    // Built on first use as a function-local static and destroyed at process exit, which stops the
    // engine.
    static TaskManager manager;
    return manager;
}

int TaskManager::execute_command(const std::wstring& line) { return instance().execute(line); }
double TaskManager::progress() { return instance().current_progress(); }
std::wstring TaskManager::status_text() { return get_status_text(); }
double TaskManager::play_position() { return instance().current_play_position(); }
double TaskManager::duration() { return instance().current_duration(); }
WaveformPeaks TaskManager::waveform() { return instance().current_waveform(); }

int TaskManager::execute(const std::wstring& line)
{
    // Control commands come before the idle check, so they act on a session that is still running.
    if (begins_with_word(line, L"reset")) {
        if (m_load_session)
            m_load_session->stop();
        if (m_task_session)
            m_task_session->stop();
        return 0;
    }
    if (begins_with_word(line, L"pause")) {
        if (m_task_session)
            m_task_session->pause();
        return 0;
    }
    if (begins_with_word(line, L"resume")) {
        if (m_task_session)
            m_task_session->resume();
        return 0;
    }
    if (begins_with_word(line, L"sleep")) {
        if (m_task_session)
            m_task_session->sleep();
        return 0;
    }
    if (begins_with_word(line, L"wakeup")) {
        if (m_task_session)
            m_task_session->wakeup();
        return 0;
    }
    if (begins_with_word(line, L"adjust")) {
        const std::size_t blank = line.find(L' ');
        // "adjust 2.5" parses " 2.5" from the first blank on; no blank or an unparsable number
        // gives 0.
        const double seconds = blank == std::wstring::npos ? 0.0 : decimal_or_zero(line.substr(blank));
        if (m_task_session)
            m_task_session->adjust(seconds);
        return 0;
    }
    // A starting command while a session runs is refused with 1; a word known to none of these
    // gives 2.
    if (m_state != idle)
        return 1;
    if (begins_with_word(line, L"analyze")) {
        start_analyze(line);
        return 0;
    }
    if (begins_with_word(line, L"play")) {
        start_task(line, playing);
        return 0;
    }
    if (begins_with_word(line, L"edit") || begins_with_word(line, L"record")) {
        start_task(line, editing);
        return 0;
    }
    return 2;
}

void TaskManager::drop_sessions()
{
    m_load_session.reset();
    m_task_session.reset();
}

void TaskManager::reset_results()
{
    m_last_position = m_last_duration = m_last_progress = 0.0;
}

void TaskManager::start_analyze(const std::wstring& line)
{
    const std::vector<std::wstring> arguments = split_command_line(line);
    const auto argument = [&](std::size_t i) { return i < arguments.size() ? arguments[i] : std::wstring(); };
    reset_results();
    m_trim_length = 0.0;
    drop_sessions();
    // The state is set before the session exists because its finished callback may set idle on its
    // own thread before make_shared returns; set afterwards, it would overwrite that idle.
    m_state = analysing;
    try {
        // Missing arguments read as empty texts and so as 0: a length of 0 means up to the end,
        // and 0 points makes the analysis report invalid arguments.
        m_load_session = std::make_shared<LoadSession>([this] { m_state = idle; }, argument(1),
                                                       decimal_or_zero(argument(2)), decimal_or_zero(argument(3)),
                                                       count_or_zero(argument(4)));
    } catch (...) {
        m_state = idle;
        throw;
    }
}

void TaskManager::start_task(const std::wstring& line, State state)
{
    reset_results();
    if (state == playing)
        m_trim_length = 0.0;
    drop_sessions();
    // Parsing comes before the state changes, so a parse that throws leaves the manager idle, with
    // its previous sessions already dropped.
    std::shared_ptr<const TaskParameters> parameters = parse_task_parameters(line);
    if (state == editing)
        m_trim_length = first_trim_length(*parameters);
    m_state = state;
    try {
        m_task_session = std::make_shared<TaskSession>([this] { m_state = idle; }, std::move(parameters));
    } catch (...) {
        m_state = idle;
        throw;
    }
}

double TaskManager::current_progress()
{
    if (m_load_session)
        m_last_progress = m_load_session->progress();
    // A task's progress is seconds written over the first trim's length: 30 s written of a 120 s
    // trim reads 0.25; without a trim length it reads 0.
    if (m_task_session)
        m_last_progress = m_trim_length == 0.0 ? 0.0 : m_task_session->seconds_written() / m_trim_length;
    return m_last_progress;
}

double TaskManager::current_play_position()
{
    if (m_task_session)
        m_last_position = m_task_session->position();
    return m_last_position;
}

double TaskManager::current_duration()
{
    if (m_load_session)
        m_last_duration = m_load_session->duration();
    return m_last_duration;
}

WaveformPeaks TaskManager::current_waveform() const
{
    // Peaks are copied only once the analysis has finished, since the vector grows while its
    // thread runs.
    if (!m_load_session || m_state == analysing)
        return {};
    return m_load_session->peaks();
}

bool TaskManager::last_task_stopped() const
{
    return m_task_session && m_task_session->stopped();
}
