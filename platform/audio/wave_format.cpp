/*
 * Builds a WaveFormat whose frame size and byte rate follow from width, channels and rate.
 */
#include "platform/audio/wave_format.h"

namespace audio {

WaveFormat make_format(SampleKind kind, std::uint32_t rate, std::uint16_t channels, std::uint16_t bits)
{
    WaveFormat format;
    format.kind = kind;
    format.rate = rate;
    format.channels = channels;
    format.bits_per_sample = bits;
    format.valid_bits_per_sample = bits;
    // For example, 16-bit stereo gives 2 * 2 = 4 bytes per frame, which at 48000 Hz is 192000
    // bytes per second.
    format.block_align = static_cast<std::uint16_t>(bits / 8 * channels);
    format.bytes_per_second = format.block_align * rate;
    return format;
}

}  // namespace audio
