#pragma once
// The facts of a WAV file that SoX's WAV handler has just opened, from the file's own header
// (wav_header.h), read once. A WAV written to a pipe announces a placeholder (all ones, or a size
// that SoX takes for unknown) because its writer could not go back to the header, one cut short
// announces what it lost, and some announce no data at all (a data size or an RF64 size of 0); in
// each, the data runs to the chunks that follow it (tags, cue points) or to the end of the file,
// which tells what it really holds.

#include <sox.h>

#include <cstdint>

struct WavFacts {
    // The length (samples over all channels) that the data holds, when the file can tell it
    // (samples of a fixed size, ADPCM or GSM blocks) and the header announces more or nothing;
    // else the announced length.
    sox_uint64_t held;
    // The channel mask of a header in the extensible format; 0 for any other header and for one
    // that cannot be read (as from a pipe).
    std::uint64_t channel_mask;
};

// Taken right after the open, while the read position is the start of the data. Without
// length_wanted the data's end is not looked for and the announced length is kept.
WavFacts wav_facts(sox_format_t* handle, bool length_wanted);
