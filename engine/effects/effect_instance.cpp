#include "engine/effects/effect_instance.h"

#include "base/vl_error.h"
#include "engine/sox_effects/effect_lookup.h"
#include "engine/effects/effect_arguments.h"

#include <cstdlib>
#include <cstring>

sox_effect_t* create_effect(const char* name, int argc, char* const argv[])
{
    const sox_effect_handler_t* handler = find_effect(name);
    if (!handler || !effect_arguments_acceptable(handler->name, argc, argv))
        VL_THROW(L"invaild effect parameters");
    sox_effect_t* effect = sox_create_effect(handler);
    if (sox_effect_options(effect, argc, argv) == SOX_EOF) {
        // A refused parse leaves the private data in no known state (some parsers free what
        // they allocated, others do not), so the effect's kill is not called on it.
        std::free(effect->priv);
        std::free(effect);
        VL_THROW(L"invaild effect parameters");
    }
    return effect;
}

void release_effect(sox_effect_t* effect)
{
    if (!effect)
        return;
    // SoX's "channels" allocates only when it starts, and its kill reads that table without
    // looking whether it exists; the other effects free in kill what their options allocated.
    if (std::strcmp(effect->handler.name, "channels") != 0)
        effect->handler.kill(effect);
    std::free(effect->priv);
    std::free(effect);
}

int add_to_chain(sox_effects_chain_t* chain, sox_effect_t* effect, sox_signalinfo_t* running,
                 const sox_signalinfo_t* target)
{
    const std::size_t length_before = chain->length;
    const int result = sox_add_effect(chain, effect, running, target);
    if (result != SOX_SUCCESS)
        return result;
    // A null effect was killed by SoX and never copied into the chain.
    if (chain->length == length_before)
        std::free(effect->priv);
    std::free(effect);
    return result;
}
