#include "engine/sox_effects/crop.h"

#include "engine/sox_effects/effect_usage.h"
#include "engine/sox_effects/position_parser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Positions are read at this rate while the real one is not known yet.
constexpr double options_rate = 100000.0;
constexpr std::uint64_t largest_count = std::numeric_limits<std::int64_t>::max();

struct position_t {
    int sign;      // 0, '-' (from the end) or '+' (second position: from the first)
    char* text;    // own copy of the argument, re-read at start
    std::uint64_t at;  // frames after parsing; after start the skip count / remaining length, in samples
};

struct priv_t {
    int argc;
    position_t pos[2];
};

priv_t& priv_of(sox_effect_t* effect)
{
    return *static_cast<priv_t*>(effect->priv);
}

char* copy_text(const char* text)
{
    const std::size_t size = std::strlen(text) + 1;
    // SoX's allocator ends the process with "out of memory" like the library's own effects.
    char* copy = static_cast<char*>(lsx_realloc(nullptr, size));
    std::memcpy(copy, text, size);
    return copy;
}

bool is_unknown_length(std::uint64_t length)
{
    return length == 0 || length == SOX_UNKNOWN_LEN || length == SOX_IGNORE_LENGTH;
}

// Parses the given texts (argv, or the stored copies when argv is null) at the rate.
int crop_parse(sox_effect_t* effect, char* const* argv, double rate)
{
    priv_t& p = priv_of(effect);
    if (p.argc > 2)
        return report_effect_usage(effect);
    for (int i = p.argc - 1; i >= 0; --i) {
        position_t& pos = p.pos[i];
        if (argv) {
            std::free(pos.text);
            pos.text = copy_text(argv[i]);
        }
        const char* text = pos.text;
        const char first = text[0];
        if (first == '-' || (first == '+' && i == 1)) {
            pos.sign = first;
            ++text;
        }
        const std::optional<std::uint64_t> frames = parse_position(text, rate);
        if (!frames)
            return report_effect_usage(effect);
        pos.at = *frames;
    }
    return SOX_SUCCESS;
}

int crop_kill(sox_effect_t* effect)
{
    priv_t& p = priv_of(effect);
    for (position_t& pos : p.pos) {
        std::free(pos.text);
        pos.text = nullptr;
    }
    return SOX_SUCCESS;
}

// A refused effect is released without its kill, so a failed parse frees its own copies.
int crop_getopts(sox_effect_t* effect, int argc, char** argv)
{
    priv_of(effect).argc = argc - 1;
    const int result = crop_parse(effect, argv + 1, options_rate);
    if (result != SOX_SUCCESS)
        crop_kill(effect);
    return result;
}

int crop_start(sox_effect_t* effect)
{
    priv_t& p = priv_of(effect);
    const std::uint64_t channels = std::max(1u, effect->in_signal.channels);
    const std::uint64_t length = effect->in_signal.length;
    const bool length_known = !is_unknown_length(length);
    position_t& first = p.pos[0];
    position_t& second = p.pos[1];

    second.at = largest_count / channels;
    crop_parse(effect, nullptr, effect->in_signal.rate);
    effect->out_signal.length = length;

    for (position_t& pos : p.pos) {
        // Positions past any real input saturate instead of wrapping.
        pos.at = std::min(pos.at, largest_count / channels) * channels;
        if (pos.sign != '-')
            continue;
        if (!length_known) {
            lsx_fail("cannot crop from end: audio length is not known");
            return SOX_EOF;
        }
        if (pos.at > length) {
            lsx_fail("cannot crop that much from end: audio is too short");
            return SOX_EOF;
        }
        pos.at = length - pos.at;
    }
    if (second.sign != '+') {
        if (first.at > second.at) {
            lsx_fail("start position must be less than stop position");
            return SOX_EOF;
        }
        second.at -= first.at;
        if (second.at == 0)
            first.at = 0;
    }
    if (!length_known)
        return SOX_SUCCESS;
    if (first.at == 0 && second.at == length)
        return SOX_EFF_NULL;
    if (first.at > length || (p.argc > 1 && first.at + second.at > length)) {
        lsx_fail("audio is too short");
        return SOX_EOF;
    }
    effect->out_signal.length = p.argc == 2 ? second.at : length - first.at;
    return SOX_SUCCESS;
}

int crop_flow(sox_effect_t* effect, const sox_sample_t* ibuf, sox_sample_t* obuf, size_t* isamp, size_t* osamp)
{
    priv_t& p = priv_of(effect);
    std::uint64_t& skip_count = p.pos[0].at;
    std::uint64_t& remaining = p.pos[1].at;
    const size_t channels = std::max(1u, effect->out_signal.channels);
    // Whole frames only: the chain refuses a multichannel effect that hands on part of one.
    const size_t room = *osamp - *osamp % channels;

    const size_t skip = static_cast<size_t>(std::min<std::uint64_t>(skip_count, *isamp));
    skip_count -= skip;
    size_t n = 0;
    if (skip_count == 0)
        n = static_cast<size_t>(std::min<std::uint64_t>({remaining, *isamp - skip, room}));
    std::copy_n(ibuf + skip, n, obuf);
    *isamp = skip + n;
    *osamp = n;
    remaining -= n;
    return remaining == 0 ? SOX_EOF : SOX_SUCCESS;
}

int crop_stop(sox_effect_t* effect)
{
    const priv_t& p = priv_of(effect);
    if (p.pos[0].at != 0 || (p.argc == 2 && p.pos[1].at != 0))
        lsx_warn("input audio was too short to crop as requested");
    return SOX_SUCCESS;
}

}  // namespace

const sox_effect_handler_t* crop_effect_fn()
{
    // Declares SOX_EFF_LENGTH: later effects and the output header then see the cropped length.
    static const sox_effect_handler_t handler = {
        "crop",
        "[-]before [[+|-]from]\n  n\tposition relative to start\n  -n\tposition relative to end\n"
        "  +n\tposition relative to previous",
        SOX_EFF_MCHAN | SOX_EFF_MODIFY | SOX_EFF_ALPHA | SOX_EFF_LENGTH,
        crop_getopts, crop_start, crop_flow, nullptr, crop_stop, crop_kill, sizeof(priv_t)};
    return &handler;
}

std::uint64_t crop_skip_count(const sox_effect_t* effect)
{
    return static_cast<const priv_t*>(effect->priv)->pos[0].at;
}

void crop_clear_skip_count(sox_effect_t* effect)
{
    priv_of(effect).pos[0].at = 0;
}
