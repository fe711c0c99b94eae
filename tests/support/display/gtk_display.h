#pragma once
// Window tests on a real display: a private X display (Xvfb with openbox) with GTK on it for
// the whole test program, and the main loop pumped while a test waits.

#include <functional>

// Registers the environment that starts the display and GTK before the first test and stops
// the display after the last; call it once, during static initialisation of the test program.
bool add_display_environment();

// Runs the main loop until the condition holds; false when it did not within a minute, as a
// busy machine needs.
bool pump_until(const std::function<bool()>& condition);
// Runs the main loop for a while.
void pump_for(int milliseconds);
