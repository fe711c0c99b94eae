#pragma once
// Chunks that a writer put after WAV data of unknown length (tags, cue points). They sit at the
// file's end, so only the file's last bytes are searched: the cost is the same whatever the
// length of the audio and whatever its bytes look like.

#include <cstdint>

// The largest stretch at the file's end that is searched for such chunks: a run of them that
// begins before it is taken for audio. Tags, cue points and a picture of common size fit in it;
// searching it costs about as much as cutting a short piece out of the file.
constexpr std::uint64_t trailing_chunks_window = 512 << 10;

// Where a run of chunks that ends exactly at the file's end begins, at an even distance from
// `from` and in the last trailing_chunks_window bytes; the file's end when there is none. A chunk
// of the run has an id of four letters, digits, blanks or underscores (not led by a blank) and a
// size that fits in the file (big-endian in a RIFX file, else little-endian); the run holds at
// most 64 chunks and the last one's pad byte may be missing. Audio bytes pass all of this by
// chance at an offset with a probability of about 4e-3 (the id) times 2^-31 (a size that ends the
// file, or the run that reaches it). The earliest such offset is taken. A stop of the calling
// thread (thread_stop.h) ends the search, with the file's end as the answer.
std::uint64_t trailing_chunks_start(int fd, std::uint64_t from, std::uint64_t file_size, bool big_endian);
