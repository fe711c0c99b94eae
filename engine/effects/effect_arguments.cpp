#include "engine/effects/effect_arguments.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

bool is_alphanumeric(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Whether a number that SoX's scanners would read from the text is not finite: at the start
// and after every character that is not a letter or digit ("1,nan", "0:inf", "-nan", "1e999").
bool holds_non_finite_number(const char* text)
{
    for (const char* p = text; *p; ++p) {
        if (p != text && is_alphanumeric(p[-1]))
            continue;
        char* end = nullptr;
        const double value = std::strtod(p, &end);
        if (end != p && !std::isfinite(value))
            return true;
    }
    return false;
}

// The arguments before the numbers that the effect reads as something else: fade's type (a
// letter of "qhltp" at the front of its first argument), tempo's options ("-q", "-m", ...).
int leading_words(const char* effect, int argc, const char* const argv[])
{
    if (strcasecmp(effect, "fade") == 0)
        return argc > 0 && argv[0][0] != '\0' && std::strchr("qhltp", argv[0][0]) ? 1 : 0;
    int words = 0;
    if (strcasecmp(effect, "tempo") == 0) {
        while (words < argc && argv[words][0] == '-' && std::isalpha(static_cast<unsigned char>(argv[words][1])))
            ++words;
    }
    return words;
}

struct ArgumentCount {
    const char* effect;
    int least;   // numbers after the leading words
    int most;
};

// The effects that the program itself builds into its commands and chains, and tempo, which
// runs without end when it is given no factor.
constexpr ArgumentCount argument_counts[] = {
    {"trim", 1, 250}, {"fade", 1, 3},   {"vol", 1, 3},      {"rate", 0, 10},
    {"channels", 0, 1}, {"crop", 0, 2}, {"speexdsp", 0, 9}, {"tempo", 1, 4},
};

bool count_acceptable(const char* name, int argc, const char* const argv[])
{
    for (const ArgumentCount& count : argument_counts) {
        if (strcasecmp(name, count.effect) != 0)
            continue;
        const int numbers = argc - leading_words(name, argc, argv);
        return numbers >= count.least && numbers <= count.most;
    }
    return true;
}

}  // namespace

bool effect_arguments_acceptable(const char* name, int argc, const char* const argv[])
{
    if (argc < 0 || (argc > 0 && !argv))
        return false;
    for (int i = 0; i < argc; ++i) {
        if (!argv[i] || holds_non_finite_number(argv[i]))
            return false;
    }
    return count_acceptable(name, argc, argv);
}
