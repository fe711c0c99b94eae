#pragma once
// The header of a WAV file, read through an open descriptor with pread (the read position that
// SoX keeps is left alone): the chunks before the data are walked by their headers and their
// bodies skipped, whatever their length. It gives what SoX's WAV reader does not hand on (the
// block layout of ADPCM data, the channel mask of the extensible format) and where the data
// begins and ends.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The format tag of the extensible format, whose chunk holds a channel mask.
constexpr std::uint32_t wav_extensible_format = 0xFFFE;
// Where the extensible format's fields sit in the "fmt " chunk's data: the extension's size
// (which is 22 when they are all there) and the channel mask.
constexpr std::size_t wav_extension_size_offset = 16;
constexpr std::size_t wav_channel_mask_offset = 20;

// The little-endian number of `size` bytes at `at`.
std::uint32_t little_endian(std::string_view bytes, std::size_t at, int size);

struct WavHeader {
    std::string format;          // the leading bytes of the "fmt " chunk's data (all its fields that are read)
    std::uint64_t format_start;  // the offset of the "fmt " chunk's first byte of data
    std::uint64_t data_start;    // the offset of the data chunk's first byte
    std::uint64_t data_size;     // the data chunk's size (an RF64's from its "ds64" chunk); 0 when it announces none
};

// The header of a little-endian WAV ("RIFF" or "RF64") up to its data chunk; none when the
// descriptor holds no "fmt " chunk before a data chunk or cannot be read at offsets (a pipe).
std::optional<WavHeader> read_wav_header(int fd);

// The offset where the audio of a data chunk that begins at data_start ends in a regular file of
// that size. A data size (0: none announced) that fits in the file gives it. Data of no size, or
// of one past the file's end (a placeholder, as a writer to a pipe leaves, or a file cut short),
// end where chunks that the writer put after it begin, else at the file's end.
std::uint64_t wav_audio_end(int fd, std::uint64_t data_start, std::uint64_t data_size, std::uint64_t file_size);
