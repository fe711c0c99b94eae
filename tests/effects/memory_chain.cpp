/*
 * Runs one sox effect in an in-memory chain: a source that drains samples from a vector, the
 * effect with its arguments, and a sink that appends what reaches it to run.output. run_effect
 * reports whether the options were accepted, whether the effect was added and stayed in the chain,
 * the output length it announced, and the sox failure messages collected during the run. Source
 * and sink keep a pointer to their owner in their private area.
 */
#include "memory_chain.h"

#include "sox_messages.h"

#include "engine/sox_effects/effect_lookup.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct Source {
    const std::vector<sox_sample_t>* samples;
    size_t next;
};

int source_drain(sox_effect_t* effect, sox_sample_t* obuf, size_t* osamp)
{
    Source& source = **static_cast<Source**>(effect->priv);
    // Room is rounded down to whole frames; 8162 samples in 6 channels give 8160. With nothing
    // left, it returns SOX_EOF.
    const size_t room = *osamp - *osamp % effect->out_signal.channels;
    const size_t n = std::min(room, source.samples->size() - source.next);
    std::copy_n(source.samples->data() + source.next, n, obuf);
    source.next += n;
    *osamp = n;
    return n != 0 ? SOX_SUCCESS : SOX_EOF;
}

int sink_flow(sox_effect_t* effect, const sox_sample_t* ibuf, sox_sample_t*, size_t* isamp, size_t* osamp)
{
    auto& kept = **static_cast<std::vector<sox_sample_t>**>(effect->priv);
    // The sink keeps all of its input and produces nothing, as it is last in the chain.
    kept.insert(kept.end(), ibuf, ibuf + *isamp);
    *osamp = 0;
    return SOX_SUCCESS;
}

// The private area holds one pointer, which add_memory_effect fills with the owner.
const sox_effect_handler_t source_handler = {"memory_source", nullptr, SOX_EFF_MCHAN | SOX_EFF_MODIFY,
                                             nullptr, nullptr, nullptr, source_drain, nullptr, nullptr,
                                             sizeof(Source*)};
const sox_effect_handler_t sink_handler = {"memory_sink", nullptr, SOX_EFF_MCHAN | SOX_EFF_MODIFY,
                                           nullptr, nullptr, sink_flow, nullptr, nullptr, nullptr,
                                           sizeof(void*)};

template <class Owner>
bool add_memory_effect(sox_effects_chain_t* chain, const sox_effect_handler_t& handler, Owner* owner,
                       sox_signalinfo_t& signal)
{
    sox_effect_t* effect = sox_create_effect(&handler);
    *static_cast<Owner**>(effect->priv) = owner;
    const bool added = sox_add_effect(chain, effect, &signal, &signal) == SOX_SUCCESS;
    // Only the struct is freed; its private area, holding the owner pointer, stays with the
    // chain's copy.
    std::free(effect);
    return added;
}

}  // namespace

sox_signalinfo_t make_signal(double rate, unsigned channels, sox_uint64_t length)
{
    sox_signalinfo_t signal{};
    signal.rate = rate;
    signal.channels = channels;
    signal.precision = 32;
    signal.length = length;
    return signal;
}

EffectRun run_effect(const std::string& name, const std::vector<std::string>& arguments,
                     const sox_signalinfo_t& signal, const std::vector<sox_sample_t>& input)
{
    // Discards messages left from earlier runs.
    take_sox_failures();
    EffectRun run;
    sox_encodinginfo_t encoding;
    sox_init_encodinginfo(&encoding);
    encoding.encoding = SOX_ENCODING_SIGN2;
    encoding.bits_per_sample = 32;
    sox_effects_chain_t* chain = sox_create_effects_chain(&encoding, &encoding);
    // Each add updates current, so after the effect it holds the effect's output signal, such as
    // crop's shortened length.
    sox_signalinfo_t current = signal;
    Source source{&input, 0};
    add_memory_effect(chain, source_handler, &source, current);

    sox_effect_t* effect = sox_create_effect(find_effect(name.c_str()));
    std::vector<std::string> texts = arguments;
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    // argv ends with a null pointer after its argc entries.
    argv.push_back(nullptr);
    run.options_accepted = sox_effect_options(effect, static_cast<int>(texts.size()), argv.data()) == SOX_SUCCESS;
    const size_t length_before = chain->length;
    if (run.options_accepted)
        run.added = sox_add_effect(chain, effect, &current, &current) == SOX_SUCCESS;
    if (run.added) {
        std::free(effect);
        // An effect can accept its options yet add nothing to the chain; the length of the chain
        // tells the two apart.
        run.in_chain = chain->length > length_before;
        run.output_length = current.length;
        add_memory_effect(chain, sink_handler, &run.output, current);
        sox_flow_effects(chain, nullptr, nullptr);
    } else {
        // An effect that was not added is not owned by the chain, so it is killed and freed here.
        effect->handler.kill(effect);
        std::free(effect->priv);
        std::free(effect);
    }
    sox_delete_effects_chain(chain);
    // Collected after the chain is deleted, so messages from flowing and teardown are included.
    run.failures = take_sox_failures();
    return run;
}
