#pragma once
// The numbers of the command options. Each reader counts items as a C scan of the option's
// format would ("%lf %c %c", "%lf %c", "%d %c"), but takes only plain decimal numbers: no
// "inf", "nan" or hexadecimal forms, no value out of range. Blanks before the number and
// between the items are skipped. Empty: the argument is refused.

#include <optional>

// A rate: one number greater than 0, optionally followed by the letter "k" for thousands.
std::optional<double> read_rate(const char* text);

// One finite number, with an optional decimal point and exponent.
std::optional<double> read_real(const char* text);

// One whole number in the range of int.
std::optional<int> read_integer(const char* text);
