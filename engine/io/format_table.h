#pragma once
// SoX's table of format handlers. The program adds its own handler after sox_format_init.

#include <sox.h>

#include <cstdint>

// The descriptor on the file that an open file of the program's handler reads; -1 for none.
using handler_descriptor_fn = int (*)(const sox_format_t* handle);
// The speaker positions (speaker_mask.h) of an open file of the program's handler; 0 for none.
using handler_speakers_fn = std::uint64_t (*)(const sox_format_t* handle);

// Puts the handler function in the first free slot of SoX's format table, keeping the end
// marker after it. True when it is in the table afterwards (also when it already was); false
// when the table has no free slot left. The handler reads its files itself, not through SoX's
// stream; `descriptor`, when given, tells read_descriptor the descriptor of such a file, and
// `speakers` tells handler_speaker_mask its speakers.
bool append_format_handler(sox_format_fn_t fn, handler_descriptor_fn descriptor = nullptr,
                           handler_speakers_fn speakers = nullptr);

// The descriptor through which an open file is read: that of SoX's stream, or the one that the
// program's handler tells; -1 when it has none.
int read_descriptor(const sox_format_t* handle);

// The speaker positions of an open file of the program's handler, as it tells them; 0 for every
// other file.
std::uint64_t handler_speaker_mask(const sox_format_t* handle);

// Whether an open file is read or written by SoX's WAV handler.
bool handled_as_wav(const sox_format_t* handle);
// Whether an open file is read or written by SoX's MP3 handler.
bool handled_as_mp3(const sox_format_t* handle);
// Whether an open file is read by SoX's Ogg Vorbis handler.
bool handled_as_vorbis(const sox_format_t* handle);
// Whether an open file is read by SoX's FLAC handler.
bool handled_as_flac(const sox_format_t* handle);
