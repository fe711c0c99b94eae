#pragma once
// A desktop of its own for runs of the real program: an X display with the openbox window
// manager, the X server's account of the windows, a sound server with a null sink "spk" and a
// 440 Hz source "mic", and a session bus with a recording file manager. All of them private to
// the process that made it, stopped by their process ids.

#include "support/desktop/file_manager_bus.h"
#include "support/desktop/window_log.h"
#include "support/pulse_daemon.h"
#include "support/virtual_display.h"

struct PrivateDesktop {
    VirtualDisplay display{1920, 1080};
    WindowLog windows;
    PulseDaemon sound;
    FileManagerBus bus;

    bool ready() const { return display.ready() && windows.ready() && sound.ready() && bus.ready(); }
};
