#pragma once
// The length of a WAV file as the file holds it. A WAV written to a pipe announces a placeholder
// (all ones, or a size that SoX takes for unknown) because its writer could not go back to the
// header, one cut short announces what it lost, and some announce no data at all (a data size or
// an RF64 size of 0); in each, the data runs to the chunks that follow it (tags, cue points) or to
// the end of the file, which tells what it really holds (wav_header.h). Taken right after the
// open, while the read position is the start of the data.

#include <sox.h>

// Opens a file for reading as sox_open_read does. SoX reads nothing of a WAV that announces no
// samples, so one that holds data all the same is opened again with its announced length
// ignored, and SoX then reads on to the end of the file: the held length ends what is read.
sox_format_t* open_holding_all(const char* path, const sox_signalinfo_t* signal, const sox_encodinginfo_t* encoding,
                               const char* type);

// The announced length (samples over all channels) of a freshly opened file; for a WAV whose
// data size the file can tell (samples of a fixed size, ADPCM or GSM blocks), what its data holds
// when the header announces more or nothing. The announced length itself for
// every other file and when the size cannot be told.
sox_uint64_t held_length(sox_format_t* handle);
