/*
 * Builds two SoX effects whose private Mix record is filled at creation. The downmix weights each
 * input channel into one or two outputs, and the reorder copies channels into ascending mask
 * order. Both use mix_start, which refuses a signal whose channel count differs from the record's
 * and scales a known length. Downmix weights come from the position table, normalised by the
 * louder side's total.
 */
#include "engine/effects/speaker_mix_effect.h"

#include "engine/speakers/speaker_mask.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace {

// A position's share of the left and right outputs, before scaling.
struct SideGains {
    double left;
    double right;
};

constexpr double h = 0.70710678118654752;   // -3 dB

// The gains of each position, in the order of the mask's bits.
constexpr std::array<SideGains, speaker::position_count> position_gains = {{
    {1, 0},           // front left
    {0, 1},           // front right
    {h, h},           // front centre
    {0, 0},           // low frequency
    {h, 0},           // back left
    {0, h},           // back right
    {1, 0},           // front left of centre
    {0, 1},           // front right of centre
    {h * h, h * h},   // back centre: a surround channel shared by both sides
    {h, 0},           // side left
    {0, h},           // side right
    {h, h},           // top centre
    {1, 0},           // top front left
    {h, h},           // top front centre
    {0, 1},           // top front right
    {h, 0},           // top back left
    {h * h, h * h},   // top back centre
    {0, h},           // top back right
}};

// Private data: the gain of each input channel in each output channel (a downmix), or the input
// channel of each output channel (a reorder).
struct Mix {
    unsigned inputs;
    unsigned outputs;
    // Indexed gains[out][in]; mono uses only row 0.
    double gains[2][speaker::position_count];
    unsigned order[speaker::position_count];
};

Mix& mix_of(sox_effect_t* effect)
{
    return *static_cast<Mix*>(effect->priv);
}

int mix_start(sox_effect_t* effect)
{
    const Mix& mix = mix_of(effect);
    if (effect->in_signal.channels != mix.inputs)
        return SOX_EOF;
    effect->out_signal.channels = mix.outputs;
    const sox_uint64_t length = effect->in_signal.length;
    // The length counts samples of all channels: 6000 samples of 6 channels are 1000 frames, which
    // become 2000 samples in stereo.
    if (length != 0 && length != SOX_UNKNOWN_LEN)
        effect->out_signal.length = length / mix.inputs * mix.outputs;
    return SOX_SUCCESS;
}

int downmix_flow(sox_effect_t* effect, const sox_sample_t* ibuf, sox_sample_t* obuf, size_t* isamp, size_t* osamp)
{
    const Mix& mix = mix_of(effect);
    // Only whole frames are processed, as many as both buffers hold: 600 input samples of 6
    // channels and room for 100 stereo samples give 50 frames.
    const std::size_t frames = std::min(*isamp / mix.inputs, *osamp / mix.outputs);
    for (std::size_t frame = 0; frame < frames; ++frame, ibuf += mix.inputs) {
        for (unsigned out = 0; out < mix.outputs; ++out) {
            double sum = 0;
            for (unsigned in = 0; in < mix.inputs; ++in)
                sum += ibuf[in] * mix.gains[out][in];
            *obuf++ = SOX_ROUND_CLIP_COUNT(sum, effect->clips);
        }
    }
    *isamp = frames * mix.inputs;
    *osamp = frames * mix.outputs;
    return SOX_SUCCESS;
}

int reorder_flow(sox_effect_t* effect, const sox_sample_t* ibuf, sox_sample_t* obuf, size_t* isamp, size_t* osamp)
{
    const Mix& mix = mix_of(effect);
    // Inputs and outputs are equal, so one division gives the frames both buffers hold.
    const std::size_t frames = std::min(*isamp, *osamp) / mix.inputs;
    for (std::size_t frame = 0; frame < frames; ++frame, ibuf += mix.inputs) {
        for (unsigned out = 0; out < mix.outputs; ++out)
            *obuf++ = ibuf[mix.order[out]];
    }
    *isamp = *osamp = frames * mix.inputs;
    return SOX_SUCCESS;
}

const sox_effect_handler_t* downmix_effect_fn()
{
    static const sox_effect_handler_t handler = {
        "downmix", nullptr, SOX_EFF_MCHAN | SOX_EFF_CHAN, nullptr, mix_start, downmix_flow,
        nullptr, nullptr, nullptr, sizeof(Mix)};
    return &handler;
}

// Every sample keeps its value, and so its precision.
const sox_effect_handler_t* reorder_effect_fn()
{
    static const sox_effect_handler_t handler = {
        "reorder", nullptr, SOX_EFF_MCHAN | SOX_EFF_MODIFY, nullptr, mix_start, reorder_flow,
        nullptr, nullptr, nullptr, sizeof(Mix)};
    return &handler;
}

}  // namespace

bool downmix_applies(const SpeakerLayout& speakers, unsigned from, unsigned to)
{
    // Example: 6 known positions to 2 channels applies; 2 to 1 does not, nor do 6 channels with
    // only 5 known positions.
    return from > 2 && (to == 1 || to == 2) && speakers.size() == from && from <= speaker::position_count;
}

SpeakerLayout speakers_after(const SpeakerLayout& speakers, std::span<sox_effect_t* const> user_effects)
{
    for (const sox_effect_t* effect : user_effects) {
        // A single channel-changing effect makes every position unknown.
        if (effect && (effect->handler.flags & SOX_EFF_CHAN))
            return {};
    }
    return speakers;
}

sox_effect_t* create_downmix_effect(const SpeakerLayout& speakers, unsigned to)
{
    const auto channels = static_cast<unsigned>(speakers.size());
    std::array<SideGains, speaker::position_count> gains{};
    double left = 0, right = 0;
    for (unsigned in = 0; in < channels; ++in) {
        // The lowest set bit of each position's mask picks its row in the table.
        gains[in] = position_gains[static_cast<unsigned>(std::countr_zero(speakers[in]))];
        left += gains[in].left;
        right += gains[in].right;
    }
    // Dividing by the larger side's total keeps a sum of full-scale inputs within full scale.
    // Example: for front left, front right, front centre, low frequency, back left and back right,
    // each side totals 1 + h + h ≈ 2.414. The scale is then ≈ 0.414, so front left goes left at
    // 0.414 and front centre to both sides at 0.293.
    const double scale = 1 / std::max(left, right);

    sox_effect_t* effect = sox_create_effect(downmix_effect_fn());
    Mix& mix = mix_of(effect);
    mix.inputs = channels;
    mix.outputs = to;
    for (unsigned in = 0; in < channels; ++in) {
        if (to == 2) {
            mix.gains[0][in] = gains[in].left * scale;
            mix.gains[1][in] = gains[in].right * scale;
        } else {
            // Mono averages the two sides: in the example above, front left gets 0.207 and front
            // centre 0.293.
            mix.gains[0][in] = (gains[in].left + gains[in].right) / 2 * scale;
        }
    }
    effect->out_signal.channels = to;
    return effect;
}

bool in_mask_order(const SpeakerLayout& speakers)
{
    // Mask values grow with their bit, so ascending values are ascending bit order.
    return std::is_sorted(speakers.begin(), speakers.end());
}

sox_effect_t* create_reorder_effect(const SpeakerLayout& speakers)
{
    SpeakerLayout ordered = speakers;
    std::sort(ordered.begin(), ordered.end());
    sox_effect_t* effect = sox_create_effect(reorder_effect_fn());
    Mix& mix = mix_of(effect);
    mix.inputs = mix.outputs = static_cast<unsigned>(speakers.size());
    for (unsigned out = 0; out < mix.outputs; ++out)
        mix.order[out] = static_cast<unsigned>(std::find(speakers.begin(), speakers.end(), ordered[out]) - speakers.begin());
    return effect;
}
