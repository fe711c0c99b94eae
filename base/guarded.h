#pragma once
// Boundaries that nothing may unwind through (GLib and GTK callbacks, timer ticks, posted
// messages): an exception is logged as "<where> - std::exception( <what> )" (or
// "<where> - unknown exception") and goes no further.

#include "base/log.h"

#include <exception>
#include <string>

// Logs the caught standard exception of a handler in that form, cut at 254 characters.
void log_handler_exception(const std::wstring& handler, const std::exception& error);

// Runs the action; false when it threw (the exception is logged and dropped).
template <class Action>
bool guarded(const wchar_t* where, Action&& action) noexcept
{
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        log_handler_exception(where, error);
    } catch (...) {
        write_log(std::wstring(where) + L" - unknown exception");
    }
    return false;
}
