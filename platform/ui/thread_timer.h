#pragma once
// Thread timers without a window: periodic callbacks on the UI thread's main loop (GLib's
// default context), which keep firing inside nested (modal) loops. Ids are never 0.
// UI thread only.

#include <functional>

namespace ui {

using TimerCallback = std::function<void(unsigned id)>;

// Starts a periodic timer; the callback gets the timer's id. Returns the id.
unsigned SetTimer(unsigned interval_ms, TimerCallback callback);

// Stops the timer. Killing 0, an unknown or an already killed id is harmless (returns false).
// A timer may kill itself from its own callback.
bool KillTimer(unsigned id);

}  // namespace ui
