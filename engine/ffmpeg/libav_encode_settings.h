#pragma once
// The encoder settings that the FFmpeg writer derives from SoX's output options.

#ifndef __STDC_CONSTANT_MACROS
#define __STDC_CONSTANT_MACROS
#endif
extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/channel_layout.h>
}

#include <cstdint>

// The writer's quality, 10 to 500, from SoX's compression value: truncated toward zero; a value
// that is not given (infinity), not a number or out of the 32-bit range counts as the lowest.
int quality_from_compression(double compression);

// Bit rate in bits per second for a quality of 10 to 500: per channel 32 kb/s at 10 rising
// linearly through 96 kb/s at 200 (192 kb/s for stereo) to about 197 kb/s at 500. Encoders
// that take only certain bit rates (MPEG audio layer II) get the nearest one they accept.
std::int64_t bit_rate_for_quality(int quality, int channels, int sample_rate, AVCodecID codec);

// The rate an encoder takes from its list (zero-terminated; none: any rate): the rate asked
// when listed, else the lowest listed rate above it, else the highest listed.
int supported_sample_rate(const int* rates, int asked);

// The channel count an encoder takes from its layouts (ended by one of no channels; none: any
// count): the count asked when a layout has it, else the largest count below it, else the
// smallest above.
int supported_channel_count(const AVChannelLayout* layouts, int asked);
