#pragma once
// The program's engine port: the engine's task manager and its accessors.

#include "app/controller/engine_port.h"

class task_manager_port : public engine_port {
public:
    int execute_command(const std::wstring& line) override;
    int state() override;
    double progress() override;
    std::wstring status_text() override;
    double play_position() override;
    double duration() override;
    WaveformPeaks waveform() override;
    bool last_task_stopped() override;
};
