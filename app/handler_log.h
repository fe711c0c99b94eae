#pragma once
// Log line of a handler that caught a standard exception: "<handler> - std::exception( <what> )",
// the text converted from the narrow code page and cut at 254 characters.

#include <exception>
#include <string>

void log_handler_exception(const std::wstring& handler, const std::exception& error);
