#pragma once
// What the controller needs of the audio engine: its command entry and the values it polls.
// The program's port forwards to the engine's task manager; tests script one. Called on the
// UI thread only; each call reads the engine afresh (and brings the engine up on first use).

#include "engine/tasks/waveform_peaks.h"

#include <string>

// Engine states as the engine reports them.
enum engine_state : int { engine_idle = 0, engine_analysing = 1, engine_playing = 2, engine_editing = 3 };

class engine_port {
public:
    virtual ~engine_port() = default;

    // Answers 0 (accepted), 1 (busy) or 2 (no such command); throws vl_error when the
    // engine refuses the line's arguments.
    virtual int execute_command(const std::wstring& line) = 0;
    virtual int state() = 0;
    virtual double progress() = 0;
    virtual std::wstring status_text() = 0;
    virtual double play_position() = 0;
    virtual double duration() = 0;
    virtual WaveformPeaks waveform() = 0;
    // Whether the last task was stopped before it was complete. A stop that comes while an
    // export replaces its output finds it complete: the new file is in place.
    virtual bool last_task_stopped() = 0;
};
