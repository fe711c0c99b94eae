/*
 * Checks read_whole_number. It skips leading whitespace, takes an optional sign and stops at the
 * first non-digit ("1.9" gives 1). Text with no digits gives 0, and values out of range clamp to
 * INT_MAX or INT_MIN.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>

#include "app/behaviors/int_attribute.h"

TEST(IntAttribute, ReadsNumbersAsThePageHoldsThem)
{
    const std::pair<std::wstring, int> texts[] = {
        {L"12345", 12345}, {L"  -42x", -42}, {L"+7", 7},          {L"", 0},          {L"none", 0},
        {L"-", 0},         {L"\t3", 3},      {L"1.9", 1},         {L"99999999999", INT_MAX}, {L"-99999999999", INT_MIN},
    };
    for (const auto& [text, number] : texts)
        EXPECT_EQ(read_whole_number(text), number) << std::string(text.begin(), text.end());
}
