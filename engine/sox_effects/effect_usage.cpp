/*
 * Reports an effect's usage text, or that it takes none, as a failure.
 */
#include "engine/sox_effects/effect_usage.h"

int report_effect_usage(const sox_effect_t* effect)
{
    if (effect->handler.usage)
        lsx_fail("usage: %s", effect->handler.usage);
    else
        lsx_fail("this effect takes no parameters");
    return SOX_EOF;
}
