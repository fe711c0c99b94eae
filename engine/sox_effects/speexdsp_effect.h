#pragma once
// The "speexdsp" effect: runs each channel through speexdsp's preprocessor (automatic gain
// control, noise suppression, dereverberation), one frame at a time.
//   speexdsp [-agc [level]] [-denoise [dB]] [-dereverb] [-spf samples] [-fps frames]
// Without a feature option it enables "-agc 100 -denoise 15". One instance per channel.

#include <sox.h>
#include <speex/speex_preprocess.h>

#include <cstdint>

const sox_effect_handler_t* speexdsp_effect_fn();

// The largest "-spf" accepted: well beyond any useful frame, far below what would exhaust memory.
constexpr std::uint32_t speexdsp_max_samples_per_frame = 65536;

// The effect's private record (one per channel).
struct speexdsp_priv_t {
    std::uint32_t frame_size;       // samples per preprocessor frame
    std::uint32_t input_position;   // samples of the current frame filled so far
    std::uint32_t output_position;  // processed samples handed on; frame_size when none pending
    std::int16_t* buffer;           // the frame
    SpeexPreprocessState* state;
    std::uint32_t agc;       // 0: off, else the level in percent
    std::uint32_t denoise;   // 0: off, else the largest attenuation in dB
    std::uint32_t dereverb;  // 0 or 1
    std::uint32_t fps;       // frames per second
    std::uint32_t spf;       // samples per frame; 0: from fps
};
