/*
 * Runs the speexdsp preprocessor (gain control, noise suppression, dereverberation) as a SoX
 * effect. getopts stores the options, and start sizes a one-frame 16-bit buffer and creates the
 * preprocessor state. flow narrows input into the buffer, processes each full frame in place and
 * widens it back out; drain finishes a partial frame, and stop frees both. output_position equal
 * to frame_size means nothing is left to hand on.
 */
#include "engine/sox_effects/speexdsp_effect.h"

#include "engine/sox_effects/effect_usage.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr std::uint32_t default_agc = 100;
constexpr std::uint32_t default_denoise = 15;
constexpr std::uint32_t default_fps = 50;
// The largest input sample that still rounds into the 16-bit range.
constexpr sox_sample_t largest_unclipped = 32767 * 65536 + 32767;

speexdsp_priv_t& priv_of(sox_effect_t* effect)
{
    return *static_cast<speexdsp_priv_t*>(effect->priv);
}

// The whole text as a number (decimal, "0x" hexadecimal or leading-zero octal) within the range.
bool read_number(const char* text, unsigned long low, unsigned long high, std::uint32_t& value)
{
    char* end = nullptr;
    errno = 0;
    // Base 0 lets strtoul choose decimal, hex or octal from the prefix, so "0x20" reads as 32.
    // errno is cleared first so that a stale ERANGE is not taken as overflow.
    const unsigned long number = std::strtoul(text, &end, 0);
    if (end == text || *end != '\0' || errno == ERANGE || number < low || number > high)
        return false;
    value = static_cast<std::uint32_t>(number);
    return true;
}

// One option: the field it writes through a member pointer, the value it sets when given without
// an argument, whether it takes or needs an argument, its range, and its error message.
struct option_t {
    const char* name;
    std::uint32_t speexdsp_priv_t::*field;
    std::uint32_t default_value;  // set when the option comes without a value
    bool takes_value;
    bool value_required;
    unsigned long low;
    unsigned long high;
    const char* message;
};

const option_t options[] = {
    {"-agc", &speexdsp_priv_t::agc, default_agc, true, false, 0, 100,
     "Invalid argument \"%s\" to -agc parameter - expected number from 0 to 100."},
    {"-denoise", &speexdsp_priv_t::denoise, default_denoise, true, false, 0, 100,
     "Invalid argument \"%s\" to -denoise parameter - expected number from 0 to 100."},
    {"-dereverb", &speexdsp_priv_t::dereverb, 1, false, false, 0, 0, nullptr},
    {"-spf", &speexdsp_priv_t::spf, 0, true, true, 1, speexdsp_max_samples_per_frame,
     "Invalid argument \"%s\" to -spf parameter - expected positive number."},
    {"-fps", &speexdsp_priv_t::fps, 0, true, true, 1, 100,
     "Invalid argument \"%s\" to -fps parameter - expected number from 1 to 100."},
};

const option_t* find_option(const char* name)
{
    for (const option_t& option : options) {
        if (strcasecmp(option.name, name) == 0)
            return &option;
    }
    return nullptr;
}

int speexdsp_getopts(sox_effect_t* effect, int argc, char** argv)
{
    speexdsp_priv_t& p = priv_of(effect);
    for (int i = 1; i < argc; ++i) {
        const option_t* option = find_option(argv[i]);
        if (!option) {
            lsx_fail("Invalid parameter \"%s\".", argv[i]);
            return report_effect_usage(effect);
        }
        p.*option->field = option->default_value;
        if (!option->takes_value)
            continue;
        // A following text starting with '-' counts as the next option. Example: "-agc -denoise
        // 20" gives agc 100 and denoise 20.
        const bool has_value = i + 1 < argc && argv[i + 1][0] != '-';
        if (!has_value && !option->value_required)
            continue;
        if (!has_value || !read_number(argv[i + 1], option->low, option->high, p.*option->field)) {
            lsx_fail(option->message, i + 1 < argc ? argv[i + 1] : "");
            return report_effect_usage(effect);
        }
        ++i;
    }
    if (p.fps == 0)
        p.fps = default_fps;
    if (p.agc == 0 && p.denoise == 0 && p.dereverb == 0) {
        lsx_report("No features specified. Enabling default settings \"-agc %u -denoise %u\".", default_agc,
                   default_denoise);
        p.agc = default_agc;
        p.denoise = default_denoise;
    }
    return SOX_SUCCESS;
}

int speexdsp_stop(sox_effect_t* effect)
{
    speexdsp_priv_t& p = priv_of(effect);
    if (p.state) {
        speex_preprocess_state_destroy(p.state);
        p.state = nullptr;
    }
    std::free(p.buffer);
    p.buffer = nullptr;
    return SOX_SUCCESS;
}

void set_control(SpeexPreprocessState* state, int request, spx_int32_t value)
{
    speex_preprocess_ctl(state, request, &value);
}

int speexdsp_start(sox_effect_t* effect)
{
    speexdsp_priv_t& p = priv_of(effect);
    const double rate = effect->in_signal.rate;
    // Example: 48000 Hz at 50 frames per second gives 960 samples per frame. A rate below fps
    // truncates to 0 and is refused, and so is NaN, since it fails the comparison.
    const double frame_size = p.spf != 0 ? p.spf : std::trunc(rate / p.fps);
    if (!(frame_size >= 1.0)) {
        lsx_fail("frames_per_second too large for the current sample rate.");
        return SOX_EOF;
    }
    p.frame_size = static_cast<std::uint32_t>(std::min<double>(frame_size, UINT32_MAX));
    p.input_position = 0;
    // Marks nothing as pending, so the first flow call goes straight to filling input.
    p.output_position = p.frame_size;
    effect->out_signal.precision = 16;
    p.buffer = static_cast<std::int16_t*>(lsx_realloc(nullptr, p.frame_size * sizeof(std::int16_t)));

    p.state = speex_preprocess_state_init(static_cast<int>(p.frame_size), static_cast<int>(rate + 0.5));
    if (!p.state) {
        lsx_fail("Failed to initialize preprocessor DSP.");
        speexdsp_stop(effect);
        return SOX_EOF;
    }
    // speexdsp takes any non-zero value as "on": 0 switches a feature off.
    set_control(p.state, SPEEX_PREPROCESS_SET_AGC, p.agc != 0 ? 1 : 0);
    if (p.agc != 0) {
        // Maps 0..100 onto the 16-bit range: 100 gives 32768 and 50 gives 16384.
        float level = static_cast<float>(p.agc * 327.68);
        speex_preprocess_ctl(p.state, SPEEX_PREPROCESS_SET_AGC_LEVEL, &level);
    }
    set_control(p.state, SPEEX_PREPROCESS_SET_DENOISE, p.denoise != 0 ? 1 : 0);
    if (p.denoise != 0)
        set_control(p.state, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, -static_cast<spx_int32_t>(p.denoise));
    set_control(p.state, SPEEX_PREPROCESS_SET_DEREVERB, p.dereverb != 0 ? 1 : 0);
    return SOX_SUCCESS;
}

// Hands on pending processed samples, widened back to SoX's 32-bit range; returns the count.
size_t hand_on(speexdsp_priv_t& p, sox_sample_t* obuf, size_t room)
{
    // Widening multiplies by 65536, so 32767 becomes 2147418112.
    const size_t n = std::min<size_t>(p.frame_size - p.output_position, room);
    for (size_t k = 0; k < n; ++k)
        obuf[k] = static_cast<sox_sample_t>(p.buffer[p.output_position + k]) * 65536;
    p.output_position += static_cast<std::uint32_t>(n);
    return n;
}

int speexdsp_flow(sox_effect_t* effect, const sox_sample_t* ibuf, sox_sample_t* obuf, size_t* isamp, size_t* osamp)
{
    speexdsp_priv_t& p = priv_of(effect);
    size_t i = 0;
    size_t o = 0;
    // Example with a 960-sample frame, 1000 input samples and room for 1000: 960 are read,
    // processed and handed on, and the last 40 wait in the buffer, so isamp becomes 1000 and osamp
    // 960.
    for (;;) {
        o += hand_on(p, obuf + o, *osamp - o);
        if (p.output_position != p.frame_size)
            break;
        const size_t m = std::min<size_t>(p.frame_size - p.input_position, *isamp - i);
        for (size_t k = 0; k < m; ++k) {
            const sox_sample_t s = ibuf[i + k];
            // Adding 32768 to a larger sample would round above 32767, so it is set to 32767 and
            // counted as a clip.
            if (s > largest_unclipped) {
                p.buffer[p.input_position + k] = 32767;
                ++effect->clips;
            } else {
                // Adding half a step before the shift rounds to the nearest value: 65536 * 100 +
                // 40000 becomes 101.
                p.buffer[p.input_position + k] = static_cast<std::int16_t>((s + 32768) >> 16);
            }
        }
        i += m;
        p.input_position += static_cast<std::uint32_t>(m);
        if (p.input_position != p.frame_size)
            break;
        speex_preprocess_run(p.state, p.buffer);
        p.input_position = 0;
        p.output_position = 0;
    }
    *isamp = i;
    *osamp = o;
    return SOX_SUCCESS;
}

int speexdsp_drain(sox_effect_t* effect, sox_sample_t* obuf, size_t* osamp)
{
    speexdsp_priv_t& p = priv_of(effect);
    // A partly filled frame is padded with silence and processed once. Clearing input_position
    // stops a repeated drain call from processing it again.
    if (p.input_position != 0) {
        std::fill(p.buffer + p.input_position, p.buffer + p.frame_size, std::int16_t{0});
        speex_preprocess_run(p.state, p.buffer);
        // Only the real samples of the padded frame are handed on.
        p.frame_size = p.input_position;
        p.input_position = 0;
        p.output_position = 0;
    }
    *osamp = hand_on(p, obuf, *osamp);
    // Returning success while output is still pending makes SoX call drain again.
    return p.output_position == p.frame_size ? SOX_EOF : SOX_SUCCESS;
}

}  // namespace

const sox_effect_handler_t* speexdsp_effect_fn()
{
    static const sox_effect_handler_t handler = {
        "speexdsp", nullptr, SOX_EFF_PREC | SOX_EFF_GAIN | SOX_EFF_ALPHA,
        speexdsp_getopts, speexdsp_start, speexdsp_flow, speexdsp_drain, speexdsp_stop, nullptr,
        sizeof(speexdsp_priv_t)};
    return &handler;
}
