#pragma once
// Driving GLib's default main context from a test.

#include <glib.h>

// Runs the default main context until the condition holds, or at most the given seconds.
template <class Condition>
void run_until(Condition done, int limit_seconds = 10)
{
    const gint64 limit = g_get_monotonic_time() + limit_seconds * G_USEC_PER_SEC;
    while (!done() && g_get_monotonic_time() < limit)
        g_main_context_iteration(nullptr, TRUE);
}
