#pragma once
// The program's SoX format handler "use libav": MP4/M4A audio and the common video containers,
// read and written through FFmpeg. The engine appends it to SoX's format table at start-up.

#include <sox.h>

#include <cstdint>

const sox_format_handler_t* libav_format_fn();

// The speaker positions of a file that the handler reads (FFmpeg's native channel mask of the
// decoded stream, the bits of speaker_mask.h); 0 when FFmpeg does not tell them and for every
// other file.
std::uint64_t libav_speaker_mask(const sox_format_t* file);

// The descriptor on the regular file that the handler reads (LibavDecode::descriptor); -1 for
// anything else and for every other file.
int libav_input_descriptor(const sox_format_t* file);

// Whether decoding a file that the handler reads has met the end of its audio, so that its reads
// now give the silence up to its announced length (until it is sought again); false for every
// other file.
bool libav_data_ended(const sox_format_t* file);
