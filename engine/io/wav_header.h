#pragma once
// The header of a WAV file ("RIFF", "RF64", or "RIFX" with big-endian numbers), read through an
// open descriptor with pread (the read position that SoX keeps is left alone): the chunks before
// the data are walked by their headers and their bodies skipped, whatever their length. It gives
// what SoX's WAV reader does not hand on (the block layout of ADPCM data, the channel mask of the
// extensible format) and where the data begins and ends.

#include <cstdint>
#include <optional>

struct WavHeader {
    std::uint64_t data_start = 0;    // the offset of the data chunk's first byte
    std::uint64_t data_size = 0;     // the data chunk's size (an RF64's from its "ds64" chunk); 0 when it announces none
    bool big_endian = false;         // a RIFX file
    // From the first "fmt " chunk, which SoX decodes by:
    std::uint32_t block_bytes = 0;   // the size of an ADPCM block; 0 when not given (also in the extensible format)
    std::uint32_t block_frames = 0;  // the frames of a whole ADPCM block; 0 when not given
    std::uint32_t channel_mask = 0;  // the extensible format's channel mask; 0 in every other format
    std::uint64_t mask_at = 0;       // the file offset of that mask when the extension holds it whole; else 0
};

// The header up to its data chunk; none when the descriptor holds no "fmt " chunk before a data
// chunk or cannot be read at offsets (a pipe). A stop of the calling thread (thread_stop.h) ends
// the walk with none.
std::optional<WavHeader> read_wav_header(int fd);

// The offset where the audio of the header's data chunk ends in a regular file of that size. A
// data size that fits in the file gives it, unless it is taken as unknown (SoX took it for a
// placeholder). Data of no size, or of one past the file's end (a placeholder, as a writer to a
// pipe leaves, or a file cut short), ends where chunks that the writer put after it begin
// (trailing_chunks.h), else at the file's end.
std::uint64_t wav_audio_end(int fd, const WavHeader& header, std::uint64_t file_size, bool size_unknown);
