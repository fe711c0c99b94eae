#pragma once
// The controller as the main view sees it: command lines go in through execute, everything
// comes back through the callbacks registered here. UI thread only.

#include "app/controller/engine_port.h"

#include <functional>
#include <string>

class app_core {
public:
    virtual ~app_core() = default;

    // Passes the line on when the controller's and the engine's states allow it. Returns true
    // only when the line (or what the controller made of it) was passed and accepted.
    virtual bool execute(const std::wstring& command) = 0;

    // Each registration connects a copy of the function object for as long as the controller
    // lives; a failure to register is logged and otherwise ignored.
    virtual void register_ui_handler_read_time(const std::function<void(double)>& handler) = 0;
    virtual void register_ui_handler_waveform(const std::function<void(const WaveformPeaks&)>& handler) = 0;
    virtual void register_ui_handler_full_time(const std::function<void(double)>& handler) = 0;
    virtual void register_ui_handler_progress(const std::function<void(double)>& handler) = 0;
    virtual void register_ui_handler_loaded_file(const std::function<void(bool)>& handler) = 0;
    virtual void register_ui_handler_converted_file(const std::function<void(bool)>& handler) = 0;
    virtual void register_ui_handler_status(const std::function<void(int)>& handler) = 0;
    // The handler shows the message; true asks for OK and Cancel, its answer is true for OK.
    virtual void register_ui_handler_tell_user(const std::function<bool(const wchar_t*, bool)>& handler) = 0;
};
