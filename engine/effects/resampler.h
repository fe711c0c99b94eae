#pragma once
// Converts a device's samples to another rate and channel count on a thread of its own.
//
// Threads: the capture thread calls push_input; the resampler thread runs a SoX chain
// ("resampler_input", then rate/channels as needed, then for a microphone "speexdsp", then
// "resampler_output") that pops the input queue and pushes the output queue; the reader calls
// pop_output. start and reset come from the owner's thread, never from the resampler thread.
// Lock order: the input queue's lock before the output queue's. While stopped, pushes are
// dropped and pops return 0 at once; a failed run leaves the resampler stopped.
// All counts are counts of SoX samples (signed 32-bit, interleaved by channel).

#include "engine/effects/sample_queue.h"

#include <sox.h>

#include <boost/thread/thread.hpp>

#include <atomic>
#include <cstddef>

class Resampler {
public:
    Resampler();
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Stops any previous run, then starts converting on a new thread.
    void start(unsigned input_channels, unsigned output_channels, bool use_speexdsp, double input_rate,
               double output_rate);
    // Stops the run, wakes every waiting pop (they return 0) and joins the thread.
    void reset();

    // Queues captured samples (zeros when samples is null); dropped while stopped or full.
    void push_input(const sox_sample_t* samples, std::size_t count);
    std::size_t pop_input(sox_sample_t* destination, std::size_t count);
    // Returns count whether or not the samples were kept.
    std::size_t push_output(const sox_sample_t* samples, std::size_t count);
    std::size_t pop_output(sox_sample_t* destination, std::size_t count);

private:
    void core_process();
    void build_chain(sox_signalinfo_t& input, const sox_signalinfo_t& output);
    void auto_effect(const char* name, int argc, const char* const argv[], sox_signalinfo_t& input);
    void add_queue_effect(const sox_effect_handler_t* handler, sox_signalinfo_t& input,
                          const sox_signalinfo_t& output, const wchar_t* failure);
    void cleanup();
    static int flow_callback(sox_bool all_done, void* client_data);

    std::atomic<bool> m_stop{true};
    bool m_use_speexdsp = false;
    SampleQueue m_input{m_stop};
    SampleQueue m_output{m_stop};
    boost::thread m_thread;
    sox_encodinginfo_t m_encoding{};
    sox_effects_chain_t* m_chain = nullptr;
    sox_signalinfo_t m_in_signal{};
    sox_signalinfo_t m_out_signal{};
};

// The "rate" effect's option for the output rate: "-vI" below 40000 Hz, "-v" from there on.
const char* resampler_rate_option(double output_rate);
