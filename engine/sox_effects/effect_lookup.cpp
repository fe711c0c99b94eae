/*
 * Finds an effect handler by name, searching the program's own handlers before the list SoX
 * returns. The first case-insensitive match wins, so an own effect hides a SoX effect of the same
 * name.
 */
#include "engine/sox_effects/effect_lookup.h"

#include "engine/sox_effects/crop.h"
#include "engine/sox_effects/speexdsp_effect.h"

#include <strings.h>

namespace {

// The program's own effects, found before SoX's.
const sox_effect_fn_t own_effects[] = {
    crop_effect_fn,
    speexdsp_effect_fn,
};

const sox_effect_handler_t* match(sox_effect_fn_t fn, const char* name)
{
    const sox_effect_handler_t* handler = fn();
    return handler && handler->name && strcasecmp(handler->name, name) == 0 ? handler : nullptr;
}

}  // namespace

const sox_effect_handler_t* find_effect(const char* name)
{
    if (!name)
        return nullptr;
    for (const sox_effect_fn_t fn : own_effects) {
        if (const sox_effect_handler_t* handler = match(fn, name))
            return handler;
    }
    // SoX's list ends at its first null entry.
    for (const sox_effect_fn_t* fn = sox_get_effect_fns(); fn && *fn; ++fn) {
        if (const sox_effect_handler_t* handler = match(*fn, name))
            return handler;
    }
    return nullptr;
}
