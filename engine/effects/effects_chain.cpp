#include "engine/effects/effects_chain.h"

#include "base/log.h"
#include "base/messages.h"
#include "base/vl_error.h"
#include "engine/effects/crop.h"
#include "engine/effects/effect_instance.h"
#include "engine/effects/task_effects.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool is_dither(const sox_effect_t* effect)
{
    return std::strcmp(effect->handler.name, "dither") == 0;
}

// SoX's resampler builds filters and buffers that grow with the ratio of its rates, all in one
// step of the flow: a stop would wait on it without end. It is given only rates within the
// task's limits, raised by at most this factor (8 kHz to 768 kHz needs 96).
constexpr double most_upsampling = 256;

bool resampling_acceptable(const sox_effect_t* effect, double in_rate, double target_rate)
{
    if (std::strcmp(effect->handler.name, "rate") != 0)
        return true;
    // A rate given in the effect's arguments, else the target's.
    const double out_rate = effect->out_signal.rate != 0 ? effect->out_signal.rate : target_rate;
    const auto within_limits = [](double rate) {
        return rate >= SignalLimits::lowest_rate && rate <= SignalLimits::highest_rate;
    };
    if (within_limits(in_rate) && within_limits(out_rate) && out_rate <= in_rate * most_upsampling)
        return true;
    write_log(narrow_message("rate: resampling from {1}Hz to {2}Hz refused", in_rate, out_rate));
    return false;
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
                        std::span<sox_effect_t* const> user_effects)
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
    if (!resampling_acceptable(effect, running.rate, target.rate))
        return SOX_EOF;
    return add_to_chain(chain, effect, &running, &target);
}

void auto_effect(sox_effects_chain_t* chain, const char* name, int argc, char* const argv[],
                 sox_signalinfo_t& running, const sox_signalinfo_t& target, bool dither)
{
    sox_effect_t* effect = create_effect(name, argc, argv);
    const sox_signalinfo_t fresh_target = target;
    if (add_effect(chain, effect, running, fresh_target, dither) != SOX_SUCCESS) {
        release_effect(effect);
        VL_THROW(catalog_message(L"Failed in creating auto effect."));
    }
}

void add_conversion_effects(sox_effects_chain_t* chain, sox_signalinfo_t& running, const sox_signalinfo_t& target)
{
    char* rate_arguments[] = {const_cast<char*>(rate_option(target.rate))};
    if (running.channels < target.channels && running.rate != target.rate)
        auto_effect(chain, "rate", 1, rate_arguments, running, target, false);
    if (running.channels != target.channels)
        auto_effect(chain, "channels", 0, nullptr, running, target, false);
    if (running.rate != target.rate)
        auto_effect(chain, "rate", 1, rate_arguments, running, target, false);
}

void fill_effect_chain(sox_effects_chain_t* chain, BaseSource& source, FileSink& sink,
                       std::span<sox_effect_t*> user_effects)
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

    add_conversion_effects(chain, running, target);
    if (next == user_effects.end() && running.precision > target.precision && target.precision < 24)
        auto_effect(chain, "dither", 0, nullptr, running, target, dither);

    for (; next != user_effects.end(); ++next) {
        if (!*next)
            continue;
        add_user_effect(chain, *next, running, target, dither);
        dither = true;
    }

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
