#include "engine/command/trim_selection.h"

#include "engine/sox_effects/effect_lookup.h"
#include "engine/sox_effects/position_parser.h"

#include <limits>

const UserEffect* first_trim(const TaskParameters& parameters)
{
    const sox_effect_handler_t* trim = find_effect("trim");
    for (std::uint32_t i = 0; i < parameters.user_effect_count; ++i) {
        const UserEffect& effect = parameters.user_effects[i];
        if (find_effect(effect.name) == trim)
            return &effect;
    }
    return nullptr;
}

std::optional<std::uint64_t> selection_end(const TaskParameters& parameters, double rate)
{
    const UserEffect* trim = first_trim(parameters);
    if (!trim || trim->argc < 2)
        return std::nullopt;
    const std::optional<std::uint64_t> start = parse_position(trim->argv[0], rate);
    const std::optional<std::uint64_t> length = parse_position(trim->argv[1], rate);
    if (!start || !length || *length > std::numeric_limits<std::uint64_t>::max() - *start)
        return std::nullopt;
    return *start + *length;
}
