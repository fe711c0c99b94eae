#pragma once
// The length of a WAV file as the file holds it. A WAV written to a pipe announces a placeholder
// (all ones) because its writer could not go back to the header, and one cut short announces
// what it lost; in both its data runs to the end of the file, so the file's size tells what it
// really holds. Taken right after the open, while the read position is the start of the data.

#include <sox.h>

// The announced length (samples over all channels) of a freshly opened file, lowered to what
// the rest of the file holds when it is a WAV of fixed-size samples that announces more; the
// announced length itself for every other file and when the size cannot be told.
sox_uint64_t held_length(sox_format_t* handle);
