#pragma once
// Command lines in the Windows rules that the engine's commands use, and the quoting that
// produces them: split_command_line(quote_argument(x)) gives back exactly {x}.

#include <string>
#include <vector>

// Splits by the Windows command-line rules: blanks outside double quotes separate arguments;
// 2n backslashes before a double quote give n backslashes and the quote opens or closes a
// quoted part; 2n+1 give n backslashes and a literal quote; other backslashes stay as written.
std::vector<std::string> split_command_line(const std::string& line);

// The same rules on a wide line; it splits exactly as its UTF-8 form would.
std::vector<std::wstring> split_command_line(const std::wstring& line);

// The argument in double quotes, escaped so that the splitter gives it back unchanged.
std::string quote_argument(const std::string& argument);
std::wstring quote_argument(const std::wstring& argument);
