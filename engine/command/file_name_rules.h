#pragma once
// What a file name of a command may be before it reaches SoX: SoX runs a name starting with
// "|" as a shell command and fetches URLs through a shell, so neither may reach it.

#include <string>

// True when SoX would run the name as a command.
bool names_a_command(const std::string& name);

// True when the name begins with a URL scheme and a colon ("http:", "ftp:", "file:", ...).
bool looks_like_url(const std::string& name);

// The name of a local file as it may reach SoX: refuses a command or a URL with a vl_error
// that says why, and puts "./" before a relative name so that nothing in it can be read as
// anything but a local path; "-" (standard input or output) stays.
std::string checked_file_name(const std::string& name);
