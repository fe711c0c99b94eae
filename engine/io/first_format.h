#pragma once
// Files whose parts have different rates or channel counts: a chained Ogg Vorbis file (a recorded
// stream, files joined end to end) or MP3 files joined end to end. SoX's readers take the first
// part's format for the whole file, so what follows a change would be read too slow or too fast,
// or with its frames split wrong. What such a file reads ends where its format first changes.

#include <sox.h>

// For a freshly opened file, before anything is read: `held` (input_facts.h) when its format
// never changes, else the samples (over all channels) before the first change, which is then
// also what an unknown length (0 or SOX_IGNORE_LENGTH) becomes. A chained Ogg Vorbis file's
// reader is also sent back to the first link, which it may otherwise skip when that link is short.
sox_uint64_t first_format_length(sox_format_t* handle, sox_uint64_t held);
