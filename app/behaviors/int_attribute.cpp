#include "app/behaviors/int_attribute.h"

#include <algorithm>
#include <climits>
#include <cwchar>

int read_int_attribute(const html::element& el, const std::string& name)
{
    const auto text = el.attribute(name);
    if (!text)
        return 0;
    const long long number = std::wcstoll(text->c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
}

void write_int_attribute(const html::element& el, const std::string& name, long long number)
{
    el.set_attribute(name, std::to_wstring(number));
}
