#pragma once
// Sample conversions around the FFmpeg bridge. The handler hands FFmpeg interleaved signed
// 16-bit samples and takes them back the same way; decoders and encoders work in their own
// formats (float, planar, 32-bit, ...), converted here frame by frame.

#include <sox.h>

#include <cstdint>

struct AVFrame;

// SoX's own 32-to-16-bit conversion: rounds to the nearest value, halves upward; samples above
// 0x7FFF7FFF give 32767 and count one clip.
std::int16_t sox_to_s16(sox_sample_t sample, std::uint64_t& clips);

// Converts count sample frames of the decoded frame, starting at frame first, into interleaved
// 16-bit samples (frame->ch_layout.nb_channels per frame). False for a sample format that has
// no conversion.
bool frame_to_s16(const AVFrame& frame, int first, int count, std::int16_t* out);

// Fills the first count sample frames of an allocated frame, in its own sample format, from
// interleaved 16-bit samples. False for a sample format that has no conversion.
bool s16_to_frame(const std::int16_t* in, int count, AVFrame& frame);
