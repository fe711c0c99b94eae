#pragma once
// The engine's front: one command line at a time from the UI thread, answered at once with
// 0 (accepted), 1 (busy) or 2 (no such command); at most one analysis or task session on a
// worker thread; results polled through the accessors.
//
// Threads: commands and accessors run on the UI thread only. The engine state is the one value
// both the UI thread and a finishing session's thread write (atomically): the UI thread sets it
// before a session's thread starts, the session's finished callback sets it back to idle, and
// "reset" joins the session, so afterwards the UI thread sees idle. The status text has its own
// lock (engine_status.h).

#include "engine/tasks/waveform_peaks.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class LoadSession;
class TaskSession;

class TaskManager {
public:
    enum State { idle = 0, analysing = 1, playing = 2, editing = 3 };

    TaskManager();
    ~TaskManager();
    TaskManager(const TaskManager&) = delete;
    TaskManager& operator=(const TaskManager&) = delete;

    // The program's one engine, started on first use and shut down at process exit.
    static TaskManager& instance();

    // The static entry and accessors act on instance().
    static int execute_command(const std::wstring& line);
    static double progress();
    static std::wstring status_text();
    static double play_position();
    static double duration();
    static WaveformPeaks waveform();

    int execute(const std::wstring& line);
    int state() const { return m_state; }
    double current_progress();
    double current_play_position();
    double current_duration();
    // Empty while an analysis runs or when there is none.
    WaveformPeaks current_waveform() const;
    // Whether "reset" ended the last task before it was complete (its status text stays
    // "success"); a reset that came while an export replaced its output found it complete.
    bool last_task_stopped() const;

private:
    void drop_sessions();
    void start_analyze(const std::wstring& line);
    void start_task(const std::wstring& line, State state);
    void reset_results();

    std::shared_ptr<LoadSession> m_load_session;
    std::shared_ptr<TaskSession> m_task_session;
    std::atomic<int> m_state{idle};
    double m_last_position = 0.0;
    double m_last_duration = 0.0;
    double m_last_progress = 0.0;
    double m_trim_length = 0.0;
};
