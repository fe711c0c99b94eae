/*
 * Runs a private SoX chain on its own thread to convert queued device samples to another rate and
 * channel count. The first effect pops the input queue that push_input fills. The automatic rate,
 * channels and optional speexdsp effects convert the samples. The last effect pushes into the
 * output queue that pop_output reads. Both queues watch m_stop: start clears it and launches
 * core_process, and reset sets it and joins. Every run, failed or not, ends in cleanup, which
 * leaves the resampler stopped with empty queues and no chain.
 */
#include "engine/effects/resampler.h"

#include "base/log.h"
#include "base/messages.h"
#include "base/text_convert.h"
#include "base/vl_error.h"
#include "engine/sox_effects/effect_lookup.h"

#include <boost/thread/locks.hpp>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Each queue effect's private area holds one Resampler pointer, written by add_queue_effect before
// the effect is added.
Resampler& owner_of(sox_effect_t* effect)
{
    return **static_cast<Resampler**>(effect->priv);
}

// The chain's source: waits for captured samples; ends the flow once the resampler stops.
int resampler_input_drain(sox_effect_t* effect, sox_sample_t* obuf, size_t* osamp)
{
    // Whole frames only: the chain refuses a multichannel effect that hands on part of one.
    const size_t channels = std::max(1u, effect->out_signal.channels);
    // Rounds the room down to whole frames: with 2 channels, room for 1025 samples becomes 1024.
    const size_t room = *osamp - *osamp % channels;
    if (room == 0) {
        *osamp = 0;
        return SOX_SUCCESS;
    }
    *osamp = owner_of(effect).pop_input(obuf, room);
    return *osamp != 0 ? SOX_SUCCESS : SOX_EOF;
}

// The chain's sink: everything it is given counts as consumed, kept or not.
int resampler_output_flow(sox_effect_t* effect, const sox_sample_t* ibuf, sox_sample_t*, size_t* isamp,
                          size_t* osamp)
{
    *osamp = 0;
    owner_of(effect).push_output(ibuf, *isamp);
    return SOX_SUCCESS;
}

const sox_effect_handler_t* input_resampler_fn()
{
    // It has only a drain function: as the first effect it produces samples and never receives
    // any.
    static const sox_effect_handler_t handler = {
        "resampler_input", nullptr, SOX_EFF_MCHAN | SOX_EFF_MODIFY,
        nullptr, nullptr, nullptr, resampler_input_drain, nullptr, nullptr, sizeof(Resampler*)};
    return &handler;
}

const sox_effect_handler_t* output_resampler_fn()
{
    static const sox_effect_handler_t handler = {
        "resampler_output", nullptr, SOX_EFF_MCHAN | SOX_EFF_MODIFY | SOX_EFF_PREC,
        nullptr, nullptr, resampler_output_flow, nullptr, nullptr, nullptr, sizeof(Resampler*)};
    return &handler;
}

// A zeroed record leaves rate and channels unset, and precision is set to 32 to match the 32-bit
// encoding used at both chain ends.
void clear_signal(sox_signalinfo_t& signal)
{
    signal = sox_signalinfo_t{};
    signal.precision = 32;
}

// Releases an effect that did not make it into the chain, with what its options allocated.
void release_effect(sox_effect_t* effect)
{
    // kill runs before priv is freed, since it may release what the options stored there.
    effect->handler.kill(effect);
    std::free(effect->priv);
    std::free(effect);
}

}  // namespace

const char* resampler_rate_option(double output_rate)
{
    // Example: 16000 Hz gives "-vI", while 40000 and 48000 Hz give "-v".
    return output_rate < 40000.0 ? "-vI" : "-v";
}

Resampler::Resampler()
{
    sox_init_encodinginfo(&m_encoding);
    m_encoding.encoding = SOX_ENCODING_SIGN2;
    m_encoding.bits_per_sample = 32;
    clear_signal(m_in_signal);
    clear_signal(m_out_signal);
}

Resampler::~Resampler()
{
    // reset logs and rethrows, and a destructor must not let that escape.
    try {
        reset();
    } catch (...) {
    }
}

void Resampler::start(unsigned input_channels, unsigned output_channels, bool use_speexdsp, double input_rate,
                      double output_rate)
{
    // Joining any earlier run first keeps a single core_process at a time on this object's queues
    // and chain.
    reset();
    m_in_signal.rate = input_rate;
    m_in_signal.channels = input_channels;
    m_out_signal.rate = output_rate;
    m_out_signal.channels = output_channels;
    m_use_speexdsp = use_speexdsp;
    m_stop = false;
    m_thread = boost::thread(&Resampler::core_process, this);
}

void Resampler::reset()
{
    try {
        {
            // Both locks are taken in the documented order, so a pop that has just tested its
            // condition under either lock cannot miss the flag before it waits.
            boost::lock_guard<boost::mutex> input_lock(m_input.mutex());
            boost::lock_guard<boost::mutex> output_lock(m_output.mutex());
            m_stop = true;
        }
        m_input.wake_all();
        m_output.wake_all();
        // The flow ends at its next callback, or when the input effect's pop returns 0; the thread
        // then runs cleanup itself.
        if (m_thread.joinable())
            m_thread.join();
    } catch (...) {
        write_log(L"Something wrong within Resampler::reset()");
        throw;
    }
}

void Resampler::push_input(const sox_sample_t* samples, std::size_t count)
{
    m_input.push(samples, count);
}

std::size_t Resampler::pop_input(sox_sample_t* destination, std::size_t count)
{
    return m_input.pop(destination, count);
}

std::size_t Resampler::push_output(const sox_sample_t* samples, std::size_t count)
{
    m_output.push(samples, count);
    return count;
}

std::size_t Resampler::pop_output(sox_sample_t* destination, std::size_t count)
{
    return m_output.pop(destination, count);
}

void Resampler::core_process()
{
    try {
        // SoX updates the local input record as effects are appended.
        sox_signalinfo_t input = m_in_signal;
        const sox_signalinfo_t output = m_out_signal;
        build_chain(input, output);
        sox_flow_effects(m_chain, &Resampler::flow_callback, this);
        // cleanup sets the stop flag too, so a run that ends on its own leaves pops returning 0
        // until the next start.
        cleanup();
    } catch (const vl_error& error) {
        cleanup();
        log_error(error);
    } catch (const std::exception& error) {
        cleanup();
        write_log(narrow_to_wide(error.what()));
    } catch (...) {
        cleanup();
        write_log(L"unknown error in Resampler::core_process()");
    }
}

// The conversion follows the chain's rule: rate first when channels are added, then channels,
// then rate; no dither and no gain guard.
void Resampler::build_chain(sox_signalinfo_t& input, const sox_signalinfo_t& output)
{
    const char* const rate_arguments[] = {resampler_rate_option(output.rate)};
    if (!m_chain)
        m_chain = sox_create_effects_chain(&m_encoding, &m_encoding);
    add_queue_effect(input_resampler_fn(), input, output, L"resampler:input_resampler_fn fail.");
    if (input.channels < output.channels && input.rate != output.rate)
        auto_effect("rate", 1, rate_arguments, input);
    if (input.channels != output.channels)
        auto_effect("channels", 0, nullptr, input);
    if (input.rate != output.rate)
        auto_effect("rate", 1, rate_arguments, input);
    if (m_use_speexdsp) {
        const char* const speexdsp_arguments[] = {"-agc", "-denoise", "15"};
        auto_effect("speexdsp", 3, speexdsp_arguments, input);
    }
    add_queue_effect(output_resampler_fn(), input, output, L"resampler:output_resampler_fn fail.");
}

void Resampler::add_queue_effect(const sox_effect_handler_t* handler, sox_signalinfo_t& input,
                                 const sox_signalinfo_t& output, const wchar_t* failure)
{
    sox_effect_t* effect = sox_create_effect(handler);
    *static_cast<Resampler**>(effect->priv) = this;
    // After this throw the thread's catch runs cleanup, which deletes the partly built chain.
    if (sox_add_effect(m_chain, effect, &input, &output) != SOX_SUCCESS) {
        release_effect(effect);
        VL_THROW(catalog_text(failure));
    }
    // The chain holds its own copy of the record.
    std::free(effect);
}

void Resampler::auto_effect(const char* name, int argc, const char* const argv[], sox_signalinfo_t& input)
{
    const sox_effect_handler_t* handler = find_effect(name);
    if (!handler)
        VL_THROW(catalog_text(L"resample:auto_effect fail."));
    sox_effect_t* effect = sox_create_effect(handler);
    // sox_effect_options takes non-const strings, so the arguments are copied and given a
    // terminating null.
    std::vector<std::string> texts(argv, argv + argc);
    std::vector<char*> arguments;
    for (std::string& text : texts)
        arguments.push_back(text.data());
    arguments.push_back(nullptr);
    // The run's output signal is the target, which tells rate and channels what to convert to.
    if (sox_effect_options(effect, argc, arguments.data()) == SOX_EOF ||
        sox_add_effect(m_chain, effect, &input, &m_out_signal) != SOX_SUCCESS) {
        release_effect(effect);
        VL_THROW(catalog_text(L"resample:auto_effect fail."));
    }
    std::free(effect);
}

void Resampler::cleanup()
{
    {
        boost::lock_guard<boost::mutex> input_lock(m_input.mutex());
        boost::lock_guard<boost::mutex> output_lock(m_output.mutex());
        // Clearing under both locks drops the ended run's samples, so the next start begins with
        // empty queues.
        m_stop = true;
        m_input.clear();
        m_output.clear();
    }
    m_input.wake_all();
    m_output.wake_all();
    if (m_chain) {
        sox_delete_effects_chain(m_chain);
        m_chain = nullptr;
    }
    m_use_speexdsp = false;
    clear_signal(m_in_signal);
    clear_signal(m_out_signal);
}

int Resampler::flow_callback(sox_bool all_done, void* client_data)
{
    const Resampler* self = static_cast<const Resampler*>(client_data);
    // Returning SOX_EOF here is how reset stops a flow that is still running.
    return all_done || self->m_stop ? SOX_EOF : SOX_SUCCESS;
}
