#include "engine/command/option_numbers.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

const char* skip_blanks(const char* p)
{
    while (is_blank(*p))
        ++p;
    return p;
}

const char* skip_digits(const char* p)
{
    while (is_digit(*p))
        ++p;
    return p;
}

// The longest decimal number at the start of text: a sign, digits, and for a real number a
// decimal point and an exponent. Returns the end of the number, or null when there is none.
const char* number_end(const char* p, bool real)
{
    if (*p == '+' || *p == '-')
        ++p;
    const char* digits = p;
    p = skip_digits(p);
    std::ptrdiff_t count = p - digits;
    if (real && *p == '.') {
        const char* fraction = p + 1;
        p = skip_digits(fraction);
        count += p - fraction;
    }
    if (count == 0)
        return nullptr;
    if (real && (*p == 'e' || *p == 'E')) {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        if (is_digit(*exponent))
            p = skip_digits(exponent);
    }
    return p;
}

// The items a scan would read after the number: each following non-blank character, blanks
// between them skipped, at most max_items of them.
std::string items_after(const char* p, std::size_t max_items)
{
    std::string items;
    for (p = skip_blanks(p); *p && items.size() < max_items; p = skip_blanks(p + 1))
        items += *p;
    return items;
}

// The number at the start of text (after blanks) and the position after it.
template <class Number>
std::optional<std::pair<Number, const char*>> scan_number(const char* text)
{
    const char* begin = skip_blanks(text);
    const char* end = number_end(begin, std::is_floating_point_v<Number>);
    if (!end)
        return std::nullopt;
    if (*begin == '+')  // from_chars takes no plus sign
        ++begin;
    Number number{};
    const auto [stop, error] = std::from_chars(begin, end, number);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    if constexpr (std::is_floating_point_v<Number>) {
        if (!std::isfinite(number))
            return std::nullopt;
    }
    return std::pair{number, end};
}

}  // namespace

std::optional<double> read_rate(const char* text)
{
    const auto scanned = scan_number<double>(text);
    if (!scanned || !(scanned->first > 0))
        return std::nullopt;
    const std::string items = items_after(scanned->second, 2);
    if (items.empty())
        return scanned->first;
    const double rate = scanned->first * 1000;
    if (items != "k" || !std::isfinite(rate))
        return std::nullopt;
    return rate;
}

std::optional<double> read_real(const char* text)
{
    const auto scanned = scan_number<double>(text);
    if (!scanned || !items_after(scanned->second, 1).empty())
        return std::nullopt;
    return scanned->first;
}

std::optional<int> read_integer(const char* text)
{
    const auto scanned = scan_number<int>(text);
    if (!scanned || !items_after(scanned->second, 1).empty())
        return std::nullopt;
    return scanned->first;
}
