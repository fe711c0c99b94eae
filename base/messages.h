#pragma once
// Message texts with numbered placeholders ("{1}", "{2}", ...), in the forms the throw sites use:
// catalog_message looks the literal up in the message catalog of the process-wide locale first;
// wide_message and narrow_message only format. Arguments are formatted in the process-wide locale.

#include "base/text_convert.h"

#include <boost/locale/format.hpp>
#include <boost/locale/message.hpp>

#include <locale>
#include <string>

namespace message_detail {

template <class Char, class... Args>
std::basic_string<Char> format(const std::basic_string<Char>& pattern, const Args&... args)
{
    boost::locale::basic_format<Char> formatter(pattern);
    ((formatter % args), ...);
    return formatter.str(std::locale());
}

}  // namespace message_detail

// The literal translated through the catalog of the process-wide locale (itself when the
// catalog has no entry or there is no catalog).
inline std::wstring catalog_text(const wchar_t* literal)
{
    return boost::locale::translate(literal).str(std::locale());
}

template <class... Args>
std::wstring catalog_message(const wchar_t* literal, const Args&... args)
{
    return message_detail::format(catalog_text(literal), args...);
}

template <class... Args>
std::wstring wide_message(const wchar_t* pattern, const Args&... args)
{
    return message_detail::format(std::wstring(pattern), args...);
}

template <class... Args>
std::wstring narrow_message(const char* pattern, const Args&... args)
{
    return narrow_to_wide(message_detail::format(std::string(pattern), args...));
}
