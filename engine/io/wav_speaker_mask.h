#pragma once
// The speaker positions of a WAV file that SoX reads. SoX skips the channel mask of a header in
// the extensible format, so it is read here from the file's own header.

#include <sox.h>

#include <cstdint>

// The positions (speaker_mask.h) of an open file of SoX's WAV handler: the header's channel mask
// when it names one position for each channel; 0 (not known) for a mask of 0, which names no
// positions, for a header in another format than the extensible one, for a header that cannot be
// read (as from a pipe) and for every other file.
std::uint64_t wav_speaker_mask(const sox_format_t* handle);
