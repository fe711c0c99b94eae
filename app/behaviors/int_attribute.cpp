/*
 * Reads and writes whole numbers kept as decimal text in element attributes. Reading goes through
 * read_whole_number, which parses by hand and saturates at the int range instead of overflowing.
 */
#include "app/behaviors/int_attribute.h"

#include <algorithm>
#include <climits>

int read_whole_number(const std::wstring& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    long long number = 0;
    // The cap at INT_MAX + 1 stops long digit runs from overflowing long long and still lets
    // "-2147483648" reach INT_MIN; "99999999999" stops at 2147483648 and clamps to INT_MAX.
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        number = std::min(number * 10 + (text[i] - L'0'), static_cast<long long>(INT_MAX) + 1);
    return static_cast<int>(std::clamp(negative ? -number : number, static_cast<long long>(INT_MIN),
                                       static_cast<long long>(INT_MAX)));
}

int read_int_attribute(const html::element& el, const std::string& name)
{
    return read_whole_number(el.attribute_or(name, L""));
}

void write_int_attribute(const html::element& el, const std::string& name, long long number)
{
    el.set_attribute(name, std::to_wstring(number));
}
