/*
 * Defines the handlers of the chain's two end effects and creates their instances; each instance's
 * private area holds one pointer to the source or sink. The input effect starts, reads and stops
 * the source. The output effect writes to the sink and counts whole frames written.
 */
#include "engine/effects/task_effects.h"

#include "engine/io/file_sink.h"
#include "engine/io/file_source.h"

#include <cmath>

namespace {

template <class Target>
Target& target_of(sox_effect_t* effect)
{
    // priv holds the pointer written by create_pointing, of the type matching the handler it was
    // created with.
    return **static_cast<Target**>(effect->priv);
}

int input_effect_start(sox_effect_t* effect)
{
    BaseSource& source = target_of<BaseSource>(effect);
    if (!source.start())
        return SOX_EOF;
    // A volume that is not a whole number makes fractions that 32 bits keep.
    const double volume = source.volume();
    if (volume != std::floor(volume))
        effect->out_signal.precision = 32;
    return SOX_SUCCESS;
}

int input_effect_drain(sox_effect_t* effect, sox_sample_t* obuf, size_t* osamp)
{
    *osamp = target_of<BaseSource>(effect).read(obuf, *osamp);
    // A read of 0 samples ends the flow.
    return *osamp > 0 ? SOX_SUCCESS : SOX_EOF;
}

int input_effect_stop(sox_effect_t* effect)
{
    target_of<BaseSource>(effect).stop();
    return SOX_SUCCESS;
}

int output_effect_start(sox_effect_t* effect)
{
    const unsigned precision = effect->out_signal.precision;
    // When the output keeps fewer bits than it is given, the headroom multiplier is lowered
    // slightly. For 16 bits the factor is 1 - 2^15 / 2147483647, about 0.9999847.
    if (effect->in_signal.mult && effect->in_signal.precision > precision)
        *effect->in_signal.mult *= 1 - std::ldexp(1.0, 31 - static_cast<int>(precision)) / 2147483647.0;
    return SOX_SUCCESS;
}

int output_effect_flow(sox_effect_t* effect, const sox_sample_t* ibuf, sox_sample_t*, size_t* isamp, size_t* osamp)
{
    *osamp = 0;
    FileSink& sink = target_of<FileSink>(effect);
    if (!sink.enabled)
        return SOX_SUCCESS;   // paused: consumed and dropped
    const std::size_t written = sink.output ? sink.output->write(ibuf, *isamp) : 0;
    // Only whole frames are counted, by the sink's channel count; a count of 0 skips the tally.
    if (const unsigned channels = sink.param.signal.channels)
        sink.frames_written += written / channels;
    // A short write, including none at all when output is unset, ends the flow with SOX_EOF.
    return written == *isamp ? SOX_SUCCESS : SOX_EOF;
}

sox_effect_t* create_pointing(const sox_effect_handler_t* handler, void* target)
{
    sox_effect_t* effect = sox_create_effect(handler);
    *static_cast<void**>(effect->priv) = target;
    return effect;
}

}  // namespace

const sox_effect_handler_t* input_effect_fn()
{
    static const sox_effect_handler_t handler = {
        "input", nullptr, SOX_EFF_MCHAN | SOX_EFF_MODIFY, nullptr, input_effect_start, nullptr,
        input_effect_drain, input_effect_stop, nullptr, sizeof(BaseSource*)};
    return &handler;
}

const sox_effect_handler_t* output_effect_fn()
{
    static const sox_effect_handler_t handler = {
        "output", nullptr, SOX_EFF_PREC | SOX_EFF_MCHAN | SOX_EFF_MODIFY, nullptr, output_effect_start,
        output_effect_flow, nullptr, nullptr, nullptr, sizeof(FileSink*)};
    return &handler;
}

sox_effect_t* create_input_effect(BaseSource& source)
{
    return create_pointing(input_effect_fn(), &source);
}

sox_effect_t* create_output_effect(FileSink& sink)
{
    return create_pointing(output_effect_fn(), &sink);
}
