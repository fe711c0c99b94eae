#include "engine/crop.h"

// Placeholder handler until the effect itself lands: known by name only.
const sox_effect_handler_t* crop_effect_fn()
{
    static const sox_effect_handler_t handler = {"crop", "[-]position [[-|=]position]", SOX_EFF_MCHAN,
                                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
    return &handler;
}

std::uint64_t crop_skip_count(const sox_effect_t*)
{
    return 0;
}

void crop_clear_skip_count(sox_effect_t*)
{
}
