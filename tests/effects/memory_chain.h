#pragma once
// Runs one effect over samples held in memory: a chain of a memory source, the effect (looked up
// by name, given its arguments) and a memory sink.

#include <sox.h>

#include <string>
#include <vector>

struct EffectRun {
    bool options_accepted = false;
    bool added = false;          // start succeeded (or the effect removed itself as doing nothing)
    bool in_chain = false;       // false when it removed itself
    sox_uint64_t output_length = 0;  // the length announced to what follows the effect
    std::vector<sox_sample_t> output;
    std::vector<std::string> failures;  // failure-level messages, oldest first
};

// The signal's length is what the source announces; the source delivers the samples it has.
EffectRun run_effect(const std::string& name, const std::vector<std::string>& arguments,
                     const sox_signalinfo_t& signal, const std::vector<sox_sample_t>& input);

sox_signalinfo_t make_signal(double rate, unsigned channels, sox_uint64_t length);
