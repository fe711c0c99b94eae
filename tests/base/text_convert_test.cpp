/*
 * Checks narrow_to_wide and wide_to_narrow. Valid UTF-8 converts both ways, and bytes that are not
 * UTF-8 come back unchanged after a round trip. Both functions stop at the first NUL, and a wide
 * value with no encoding becomes '?'.
 */
#include "base/text_convert.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(TextConvertTest, ConvertsUtf8BothWays)
{
    const std::string narrow = "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x8E\xB5";
    const std::wstring wide = L"caf\u00e9 \u4e2d \U0001F3B5";
    EXPECT_EQ(narrow_to_wide(narrow), wide);
    EXPECT_EQ(wide_to_narrow(wide), narrow);
}

TEST(TextConvertTest, RoundTripsBytesThatAreNotUtf8)
{
    const std::vector<std::string> names = {
        "\xFF\xFE", "latin1 \xE9t\xE9", "cut \xC3", "overlong \xC0\xAF", "surrogate \xED\xA0\x80",
        "too big \xF4\x90\x80\x80", "\x80\x80 lone continuations", "mixed \xC3\xA9\xE9",
    };
    for (const std::string& name : names)
        EXPECT_EQ(wide_to_narrow(narrow_to_wide(name)), name);

    // The fixed seed gives the same 2000 strings on every run. Lengths run from 0 to 15 and bytes
    // from 1 to 255, so no NUL can cut a round trip short.
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        std::string bytes(random() % 16, '\0');
        for (char& b : bytes)
            b = static_cast<char>(1 + random() % 255);
        EXPECT_EQ(wide_to_narrow(narrow_to_wide(bytes)), bytes);
    }
}

TEST(TextConvertTest, StopsAtTheFirstNulAndReplacesWhatCannotBeEncoded)
{
    EXPECT_EQ(narrow_to_wide(std::string("ab\0cd", 5)), L"ab");
    EXPECT_EQ(wide_to_narrow(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(wide_to_narrow(std::wstring(1, static_cast<wchar_t>(0xD800))), "?");
    EXPECT_EQ(wide_to_narrow(std::wstring(1, static_cast<wchar_t>(0x110000))), "?");
}

}  // namespace
