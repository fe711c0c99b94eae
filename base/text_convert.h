#pragma once
// Conversions between wide strings and the narrow "ANSI" code page, which is UTF-8 here.
// Bytes that are not valid UTF-8 map to the escape code points U+DC80..U+DCFF and back,
// so any file name read from the system survives a round trip through a wide string.
// Both conversions stop at the first NUL character.

#include <string>

std::wstring narrow_to_wide(const std::string& text);
std::string wide_to_narrow(const std::wstring& text);
