#pragma once
// The log lines that input and output files write about their SoX handle.

#include <sox.h>

#include <cstdint>
#include <string>

// The name a report gives for a handle: the handler's first name for an audio device, else
// the file name.
std::string report_name(const sox_format_t* handle);

// Logs "'<name>' <SoX's error text>: <description of the error number>"; the name is the
// handle's file name unless one is given.
void log_file_error(const sox_format_t* handle);
void log_file_error(const sox_format_t* handle, const std::string& name);

// Logs "'<name>' <what> clipped <count> samples: need to decrease volume" when the count is not
// 0. Never throws, so that a file's destructor may report: a report that cannot be made (the
// process ends and the log's parts are gone) is dropped.
void log_clips(const std::string& name, const char* what, std::uint64_t count) noexcept;
