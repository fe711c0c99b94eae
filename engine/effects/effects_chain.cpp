#include "engine/effects/effects_chain.h"

#include "base/log.h"
#include "base/messages.h"
#include "base/vl_error.h"
#include "engine/command/library_file_name.h"
#include "engine/sox_effects/crop.h"
#include "engine/effects/effect_instance.h"
#include "engine/effects/speaker_mix_effect.h"
#include "engine/effects/task_effects.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool is_dither(const sox_effect_t* effect)
{
    return std::strcmp(effect->handler.name, "dither") == 0;
}

bool rate_within_limits(double rate)
{
    return rate >= SignalLimits::lowest_rate && rate <= SignalLimits::highest_rate;
}

bool channels_within_limits(unsigned channels)
{
    return channels >= 1 && channels <= SignalLimits::most_channels;
}

// SoX's effects size their tables and buffers by the signal they are given (a resampler's
// filters by the ratio of its rates, the channel mixer's matrix by the counts), when they start
// or in one step of the flow, where a stop cannot reach them. They are given only signals within
// the task's limits, and a resampler raises or lowers the rate by at most this factor (8 kHz to
// 768 kHz needs 96; 768 kHz down to 1 Hz would hold a stop for seconds).
constexpr double most_resampling = 256;

// What the effect's options ask for (0: nothing) and, for a "rate", its resampling from the
// running rate to the one asked for or else the target's.
bool signal_acceptable(const sox_effect_t* effect, double in_rate, double target_rate)
{
    const sox_signalinfo_t& asked = effect->out_signal;
    const double out_rate = asked.rate != 0 ? asked.rate : target_rate;
    bool acceptable = (asked.rate == 0 || rate_within_limits(asked.rate)) &&
                      (asked.channels == 0 || channels_within_limits(asked.channels));
    if (acceptable && std::strcmp(effect->handler.name, "rate") == 0)
        acceptable = rate_within_limits(in_rate) && rate_within_limits(out_rate) && out_rate <= in_rate * most_resampling &&
                     in_rate <= out_rate * most_resampling;
    if (!acceptable)
        write_log(narrow_message("{1}: {2}Hz to {3}Hz {4} channels refused", std::string(effect->handler.name), in_rate,
                                 out_rate, asked.channels));
    return acceptable;
}

// The ends of the chain: added, or released and reported with the given text.
void add_end(sox_effects_chain_t* chain, sox_effect_t* effect, sox_signalinfo_t& running,
             const sox_signalinfo_t& target, const wchar_t* failure)
{
    if (add_to_chain(chain, effect, &running, &target) != SOX_SUCCESS) {
        release_effect(effect);
        VL_THROW(catalog_message(failure));
    }
}

void add_user_effect(sox_effects_chain_t* chain, sox_effect_t*& slot, sox_signalinfo_t& running,
                     const sox_signalinfo_t& target, bool dither)
{
    if (add_effect(chain, slot, running, target, dither) != SOX_SUCCESS)
        VL_THROW(catalog_message(L"Failed in creating filter."));
    // add_effect has let SoX take the effect; what remains of the instance goes now.
    slot = nullptr;
}

// A WAV output holds its channels in the order of their mask bits and names their speakers in
// its header: channels at known positions are put in that order, others are named as not known.
void order_for_wav(sox_effects_chain_t* chain, sox_signalinfo_t& running, const sox_signalinfo_t& target,
                   const SpeakerLayout& speakers, FileSink& sink)
{
    const SpeakerLayout known = speakers.size() == running.channels ? speakers : SpeakerLayout{};
    if (!in_mask_order(known))
        add_auto_effect(chain, create_reorder_effect(known), running, target, false);
    sink.speaker_mask = speaker::mask_of_layout(known);
}

void log_chain(const sox_effects_chain_t* chain)
{
    for (std::size_t i = 0; i < chain->length; ++i) {
        const sox_effect_t& effect = chain->effects[i][0];
        write_log(narrow_message("Filter: {1} {2}Hz {3} channels {4} bits", std::string(effect.handler.name),
                                 effect.out_signal.rate, effect.out_signal.channels, effect.out_signal.precision));
    }
}

}  // namespace

void fill_output_encoding(FileParameter& output, BaseSource& source)
{
    const sox_encodinginfo_t& encoding = *source.encoding();
    if (output.encoding.encoding == SOX_ENCODING_UNKNOWN)
        output.encoding.encoding = encoding.encoding;
    if (output.encoding.bits_per_sample == 0)
        output.encoding.bits_per_sample = encoding.bits_per_sample;
}

void fill_output_signal(FileParameter& output, BaseSource& source, const TaskParameters& task,
                        std::span<sox_effect_t* const> user_effects, const SpeakerLayout& speakers)
{
    sox_signalinfo_t signal = output.signal;
    const sox_signalinfo_t& input = *source.signal();
    for (auto it = user_effects.rbegin(); it != user_effects.rend() && signal.rate == 0; ++it) {
        if (*it)
            signal.rate = (*it)->out_signal.rate;
    }
    for (auto it = user_effects.rbegin(); it != user_effects.rend() && signal.channels == 0; ++it) {
        if (*it)
            signal.channels = (*it)->out_signal.channels;
    }
    if (signal.rate == 0)
        signal.rate = input.rate;
    if (signal.channels == 0)
        signal.channels = input.channels;
    // SoX's sound drivers announce no speaker positions beyond two channels, so the sound server
    // would put further channels under other names: a device gets known speakers mixed to stereo.
    if (names_a_device(output.type) && downmix_applies(speakers_after(speakers, user_effects), input.channels, 2) &&
        signal.channels > 2)
        signal.channels = 2;
    signal.precision = input.precision;

    bool changes_length = false;
    for (const sox_effect_t* effect : user_effects)
        changes_length = changes_length || (effect && (effect->handler.flags & SOX_EFF_LENGTH));
    const std::uint64_t frames = task.combine != 1 && !changes_length ? source.length() : 0;
    const double length = input.rate > 0 ? static_cast<double>(frames) * signal.channels * signal.rate / input.rate + 0.5 : 0;
    signal.length = length >= 1 && length < 18446744073709551616.0 ? static_cast<std::uint64_t>(length) : 0;
    output.signal = signal;
}

const char* rate_option(double target_rate)
{
    return target_rate < 40000 ? "-vI" : "-v";
}

int add_effect(sox_effects_chain_t* chain, sox_effect_t* effect, sox_signalinfo_t& running,
               const sox_signalinfo_t& target, bool dither)
{
    if (dither && !(effect->handler.flags & SOX_EFF_MODIFY))
        VL_THROW(L"effects that modify audio must not follow dither");
    if (!signal_acceptable(effect, running.rate, target.rate))
        return SOX_EOF;
    return add_to_chain(chain, effect, &running, &target);
}

void auto_effect(sox_effects_chain_t* chain, const char* name, int argc, char* const argv[],
                 sox_signalinfo_t& running, const sox_signalinfo_t& target, bool dither)
{
    add_auto_effect(chain, create_effect(name, argc, argv), running, target, dither);
}

void add_auto_effect(sox_effects_chain_t* chain, sox_effect_t* effect, sox_signalinfo_t& running,
                     const sox_signalinfo_t& target, bool dither)
{
    const sox_signalinfo_t fresh_target = target;
    if (add_effect(chain, effect, running, fresh_target, dither) != SOX_SUCCESS) {
        release_effect(effect);
        VL_THROW(catalog_message(L"Failed in creating auto effect."));
    }
}

void add_conversion_effects(sox_effects_chain_t* chain, sox_signalinfo_t& running, const sox_signalinfo_t& target,
                            const SpeakerLayout& speakers)
{
    char* rate_arguments[] = {const_cast<char*>(rate_option(target.rate))};
    if (running.channels < target.channels && running.rate != target.rate)
        auto_effect(chain, "rate", 1, rate_arguments, running, target, false);
    if (downmix_applies(speakers, running.channels, target.channels))
        add_auto_effect(chain, create_downmix_effect(speakers, target.channels), running, target, false);
    else if (running.channels != target.channels)
        auto_effect(chain, "channels", 0, nullptr, running, target, false);
    if (running.rate != target.rate)
        auto_effect(chain, "rate", 1, rate_arguments, running, target, false);
}

void fill_effect_chain(sox_effects_chain_t* chain, BaseSource& source, FileSink& sink,
                       std::span<sox_effect_t*> user_effects, const SpeakerLayout& speakers)
{
    write_log(L"Create Filters...");
    sox_signalinfo_t running = *source.signal();
    const sox_signalinfo_t& target = sink.param.signal;
    bool dither = false;

    if (chain->length == 0)
        add_end(chain, create_input_effect(source), running, target, L"Failed in creating source.");

    auto next = user_effects.begin();
    for (; next != user_effects.end(); ++next) {
        if (!*next)
            continue;
        if (is_dither(*next))
            break;
        add_user_effect(chain, *next, running, target, dither);
    }

    const SpeakerLayout converted_speakers = speakers_after(speakers, {user_effects.begin(), next});
    add_conversion_effects(chain, running, target, converted_speakers);
    if (next == user_effects.end() && running.precision > target.precision && target.precision < 24)
        auto_effect(chain, "dither", 0, nullptr, running, target, dither);

    for (; next != user_effects.end(); ++next) {
        if (!*next)
            continue;
        add_user_effect(chain, *next, running, target, dither);
        dither = true;
    }

    if (sink.names_wav_speakers())
        order_for_wav(chain, running, target, converted_speakers, sink);

    add_end(chain, create_output_effect(sink), running, target, L"Failed in creating sink.");
    log_chain(chain);
}

void optimize_trim(sox_effects_chain_t* chain, BaseSource& source)
{
    if (chain->length < 2)
        return;
    sox_effect_t* effect = &chain->effects[1][0];
    if (std::strcmp(effect->handler.name, "trim") == 0) {
        const std::uint64_t start = sox_trim_get_start(effect);
        if (start != 0 && source.seek(start))
            sox_trim_clear_start(effect);
    } else if (std::strcmp(effect->handler.name, "crop") == 0) {
        const std::uint64_t start = crop_skip_count(effect);
        if (start != 0 && source.seek(start))
            crop_clear_skip_count(effect);
    }
}
