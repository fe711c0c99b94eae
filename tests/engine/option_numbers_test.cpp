/*
 * Checks the three number readers against one table of strings. read_rate takes plain decimals
 * with an optional lowercase k, meaning times 1000, with spaces allowed around it, and refuses
 * zero and negatives. read_real takes any finite decimal, and read_integer takes only whole
 * decimals within int range. Each reader yields nullopt for anything else, such as hex, inf, nan,
 * a bare exponent or an overflow.
 */
#include "engine/command/option_numbers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(OptionNumbersTest, ReadsOnlyPlainDecimalNumbers)
{
    // Each expectation is optional, so one row states for every reader either the value it reads
    // or that it refuses the text.
    struct Case {
        const char* text;
        std::optional<double> rate, real;
        std::optional<int> integer;
    };
    const auto none = std::nullopt;
    const Case cases[] = {
        {"44100", 44100, 44100, 44100},
        {"44.1k", 44100, none, none},
        {"44.1 k", 44100, none, none},
        {"  8k  ", 8000, none, none},
        {"44.1K", none, none, none},
        {"44.1kHz", none, none, none},
        {"44.1 k x", none, none, none},
        {"0", none, 0, 0},
        {"-8000", none, -8000, -8000},
        {"+2", 2, 2, 2},
        {"2 ", 2, 2, 2},
        {"x", none, none, none},
        {"", none, none, none},
        {"-", none, none, none},
        {".", none, none, none},
        {".5", 0.5, 0.5, none},
        {"5.", 5, 5, none},
        {"2.5", 2.5, 2.5, none},
        {"1e3", 1000, 1000, none},
        {"1e", none, none, none},
        {"1e400", none, none, none},
        {"1e306k", none, none, none},
        {"inf", none, none, none},
        {"nan", none, none, none},
        {"0x10", none, none, none},
        {"2147483647", 2147483647.0, 2147483647.0, 2147483647},
        {"2147483648", 2147483648.0, 2147483648.0, none},
        {"-2147483649", none, -2147483649.0, none},
        {"1 2", none, none, none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_rate(c.text), c.rate) << "rate " << c.text;
        EXPECT_EQ(read_real(c.text), c.real) << "real " << c.text;
        EXPECT_EQ(read_integer(c.text), c.integer) << "integer " << c.text;
    }
}

}  // namespace
