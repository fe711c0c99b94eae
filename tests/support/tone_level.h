#pragma once
// The level of one frequency in 16-bit samples, by Goertzel's single-frequency transform: exact
// for a stretch that holds a whole number of the frequency's periods; the frequency of a tone.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The amplitude (full scale 1) of the frequency in samples of one channel.
double tone_amplitude(std::span<const std::int16_t> samples, double rate, double frequency);

// The frequency of a sine in the first channel of interleaved samples, from its zero crossings in
// the middle half (away from encoders' start and end).
double tone_frequency(std::span<const std::int16_t> samples, int channels, int rate);

// One channel of interleaved samples, from frame `first` on for up to `count` frames.
std::vector<std::int16_t> channel_samples(std::span<const std::int16_t> interleaved, int channels, int channel,
                                          std::size_t first, std::size_t count);
