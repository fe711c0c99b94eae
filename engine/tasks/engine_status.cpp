/*
 * Keeps the status text and turns SoX failure messages into it. output_message formats each
 * level-1 message with the catalog's translation of its format only when both have the same printf
 * conversions in the same order, so vsnprintf reads the arguments with the types that the original
 * format gave them. The text is then decoded from UTF-8, stored and logged, all under the mutex
 * that set_status_text and get_status_text take.
 */
#include "engine/tasks/engine_status.h"

#include "base/log.h"
#include "base/text_convert.h"

#include <boost/locale/message.hpp>

#include <cstdio>
#include <mutex>

namespace {

std::mutex engine_status_mutex;
std::wstring engine_status;

// The printf conversions of a format, in order ("%5.2f %s" gives "f|s|"), for comparing a
// translated format with its original.
std::string printf_conversions(const std::string& format)
{
    std::string conversions;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        std::size_t k = i + 1;
        // Flags, width and precision are skipped: "%-08.3lf" keeps only "lf", so a translation may
        // change widths but not types.
        while (k < format.size() && std::string_view("-+ #0'123456789.*").find(format[k]) != std::string_view::npos)
            ++k;
        const std::size_t spec_begin = k;
        while (k < format.size() && std::string_view("hlLqjzt").find(format[k]) != std::string_view::npos)
            ++k;
        // A "%%" adds nothing and i jumps past its second sign; a lone '%' at the end adds nothing
        // either.
        if (k < format.size() && format[k] != '%')
            conversions += format.substr(spec_begin, k - spec_begin + 1) + "|";
        i = k;
    }
    return conversions;
}

// The catalog's translation of a printf format, used only when its conversions match.
std::string translated_format(const char* format)
{
    const std::string original(format);
    std::string translated = boost::locale::translate(format).str(std::locale());
    return printf_conversions(translated) == printf_conversions(original) ? translated : original;
}

// UTF-8 bytes to a wide text, invalid sequences dropped.
std::wstring utf8_dropping_invalid(const char* bytes)
{
    std::wstring text = narrow_to_wide(bytes);
    // Only the code points 0xDC80 to 0xDCFF are erased; every other character is kept.
    std::erase_if(text, [](wchar_t c) { return c >= 0xDC80 && c <= 0xDCFF; });
    return text;
}

}  // namespace

void set_status_text(const std::wstring& text)
{
    const std::lock_guard lock(engine_status_mutex);
    engine_status = text;
}

std::wstring get_status_text()
{
    const std::lock_guard lock(engine_status_mutex);
    return engine_status;
}

void output_message(unsigned level, const char* /*filename*/, const char* format, va_list arguments)
{
    if (level != 1 || !format)
        return;
    try {
        const std::lock_guard lock(engine_status_mutex);
        const std::string pattern = translated_format(format);
        char buffer[1024];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        // A message longer than 1023 bytes is cut there, and vsnprintf always ends the buffer with
        // a terminator.
        std::vsnprintf(buffer, sizeof buffer, pattern.c_str(), arguments);
#pragma GCC diagnostic pop
        engine_status = utf8_dropping_invalid(buffer);
        write_log(engine_status);
    } catch (const std::exception& error) {
        write_log(L"output_message() -> std::std::exception:" + narrow_to_wide(error.what()));
    }
}
