#include "engine/crop.h"

// Placeholder handler until the effect itself lands: known by name only.
const sox_effect_handler_t* crop_effect_fn()
{
    static const sox_effect_handler_t handler = {"crop", "[-]position [[-|=]position]", SOX_EFF_MCHAN,
                                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
    return &handler;
}
