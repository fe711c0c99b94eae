#pragma once
// An endpoint's sample format: what a device mixes in, or what a stream is opened with.

#include <cstdint>

namespace audio {

enum class SampleKind { pcm, ieee_float };

struct WaveFormat {
    SampleKind kind = SampleKind::pcm;
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    std::uint16_t bits_per_sample = 0;
    std::uint16_t valid_bits_per_sample = 0;
    std::uint16_t block_align = 0;               // bytes per frame
    std::uint32_t bytes_per_second = 0;
    bool extensible = true;                      // carries the valid bits and the sample kind

    bool operator==(const WaveFormat&) const = default;
};

// A format of the given kind and width; valid bits equal the width.
WaveFormat make_format(SampleKind kind, std::uint32_t rate, std::uint16_t channels, std::uint16_t bits);

}  // namespace audio
