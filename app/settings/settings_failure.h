#pragma once
// What the program says when its settings fail: the reason in the log, and a message box when
// what the user set could not be saved. UI thread only.

#include <exception>
#include <string>

class main_settings;

// The reason an exception gives: a vl_error's message, else what(). Control characters (a
// damaged file's bytes may be quoted in it) become "?" and a long text is cut with "...", so
// the reason stays one readable log line.
std::wstring failure_reason(const std::exception& error);

// Saves the settings. When that fails, the reason is logged and a message box tells the user
// that the settings could not be saved, with the reason. Answers whether they were saved.
bool save_settings_or_tell_user(main_settings& settings);
