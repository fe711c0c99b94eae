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
// letter of "qhltp" at the front of its first argument).
int leading_words(const char* effect, int argc, const char* const argv[])
{
    if (strcasecmp(effect, "fade") == 0)
        return argc > 0 && argv[0][0] != '\0' && std::strchr("qhltp", argv[0][0]) ? 1 : 0;
    return 0;
}

struct PermittedEffect {
    const char* name;
    int least;   // arguments after the leading words
    int most;
};

// The effects a task may run, with the number of arguments each takes (options included).
constexpr PermittedEffect permitted_effects[] = {
    {"trim", 1, 250},   {"fade", 1, 3}, {"vol", 1, 3},  {"gain", 0, 6},      {"rate", 0, 10},
    {"channels", 0, 1}, {"dither", 0, 6}, {"crop", 0, 2}, {"speexdsp", 0, 9},
};

bool count_acceptable(const char* name, int argc, const char* const argv[])
{
    for (const PermittedEffect& effect : permitted_effects) {
        if (strcasecmp(name, effect.name) != 0)
            continue;
        const int numbers = argc - leading_words(name, argc, argv);
        return numbers >= effect.least && numbers <= effect.most;
    }
    return false;
}

}  // namespace

bool effect_arguments_acceptable(const char* name, int argc, const char* const argv[])
{
    if (!name || argc < 0 || (argc > 0 && !argv))
        return false;
    for (int i = 0; i < argc; ++i) {
        if (!argv[i] || holds_non_finite_number(argv[i]))
            return false;
    }
    return count_acceptable(name, argc, argv);
}
