#pragma once
// The engine's status text: "success" when a session starts, "skip" when an analysis is
// stopped, otherwise the text of the last failure. One process-wide text under one mutex,
// written by the session threads and by SoX's message handler, copied out by the UI thread.

#include <cstdarg>
#include <string>

void set_status_text(const std::wstring& text);
std::wstring get_status_text();

// SoX's message handler: failure messages (level 1) become the status text and are logged;
// every other level is dropped.
void output_message(unsigned level, const char* filename, const char* format, va_list arguments);
