#pragma once
// One NAME=VALUE setting for ASAN_OPTIONS, LSAN_OPTIONS and their kin. The sanitizers end a value
// at a blank or a colon unless it stands in quotes, so a path goes in quotes: any folder works.

#include <stdexcept>
#include <string>

inline std::string sanitizer_option(const std::string& name, const std::string& value)
{
    // There is no escape inside quotes: a value holding a double quote goes in single ones.
    const char quote = value.find('"') == std::string::npos ? '"' : '\'';
    if (value.find(quote) != std::string::npos)
        throw std::invalid_argument("a sanitizer option's value cannot hold both quotes: " + value);
    return name + "=" + quote + value + quote;
}
