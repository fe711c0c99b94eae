#include "engine/io/held_length.h"

#include "engine/io/format_table.h"
#include "engine/io/wav_header.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Bytes of one sample of the encoding when every sample has the same size; 0 otherwise.
unsigned fixed_sample_bytes(const sox_encodinginfo_t& encoding)
{
    switch (encoding.encoding) {
    case SOX_ENCODING_SIGN2:
    case SOX_ENCODING_UNSIGNED:
    case SOX_ENCODING_FLOAT:
    case SOX_ENCODING_ULAW:
    case SOX_ENCODING_ALAW:
        return encoding.bits_per_sample % 8 == 0 ? encoding.bits_per_sample / 8 : 0;
    default:
        return 0;
    }
}

struct Blocks {
    sox_uint64_t bytes;
    sox_uint64_t frames;
};

// The block size and the frames of a whole block of an ADPCM WAV, from its "fmt " chunk.
std::optional<Blocks> adpcm_blocks(const WavHeader& header)
{
    // Format, channels, rate, bytes per second, block size, bits, extension size, frames per
    // block; the extensible format keeps its block fields elsewhere.
    const std::string& format = header.format;
    if (format.size() < 20 || little_endian(format, 0, 2) == wav_extensible_format)
        return std::nullopt;
    const Blocks blocks{little_endian(format, 12, 2), little_endian(format, 18, 2)};
    return blocks.bytes != 0 && blocks.frames != 0 ? std::optional(blocks) : std::nullopt;
}

// The frames that SoX reads from that many bytes of a WAV's data; none when the file's layout
// cannot tell.
std::optional<sox_uint64_t> frames_in(const sox_format_t& handle, const WavHeader& header, sox_uint64_t bytes)
{
    const sox_uint64_t channels = handle.signal.channels;
    switch (handle.encoding.encoding) {
    case SOX_ENCODING_GSM:
        return bytes / 65 * 320;   // whole blocks only
    case SOX_ENCODING_MS_ADPCM:
    case SOX_ENCODING_IMA_ADPCM: {
        const std::optional<Blocks> blocks = adpcm_blocks(header);
        if (!blocks)
            return std::nullopt;
        // A last, partial block holds the frames of its channels' headers (MS: 7 bytes each with
        // 2 frames; IMA: 4 bytes each with 1) and those of the whole bytes after them.
        const sox_uint64_t rest = bytes % blocks->bytes;
        sox_uint64_t partial = 0;
        if (handle.encoding.encoding == SOX_ENCODING_MS_ADPCM && rest >= 7 * channels)
            partial = 2 * (rest - 7 * channels) / channels + 2;
        else if (handle.encoding.encoding == SOX_ENCODING_IMA_ADPCM && rest >= 4 * channels)
            partial = 8 * ((rest - 4 * channels) / (4 * channels)) + 1;
        return bytes / blocks->bytes * blocks->frames + std::min(partial, blocks->frames);
    }
    default: {
        const unsigned sample_bytes = fixed_sample_bytes(handle.encoding);
        if (sample_bytes == 0)
            return std::nullopt;
        return bytes / (sample_bytes * channels);
    }
    }
}

}  // namespace

sox_format_t* open_holding_all(const char* path, const sox_signalinfo_t* signal, const sox_encodinginfo_t* encoding,
                               const char* type)
{
    sox_format_t* handle = sox_open_read(path, signal, encoding, type);
    if (!handle || handle->signal.length != 0 || (signal && signal->length == SOX_IGNORE_LENGTH) ||
        held_length(handle) == 0)
        return handle;
    sox_close(handle);
    sox_signalinfo_t ignoring = signal ? *signal : sox_signalinfo_t{};
    ignoring.length = SOX_IGNORE_LENGTH;
    return sox_open_read(path, &ignoring, encoding, type);
}

sox_uint64_t held_length(sox_format_t* handle)
{
    const sox_uint64_t announced = handle->signal.length;
    const sox_uint64_t channels = handle->signal.channels;
    auto* stream = static_cast<FILE*>(handle->fp);
    if (!handled_as_wav(handle) || channels == 0 || !stream)
        return announced;
    struct stat info{};
    const off_t data_start = ftello(stream);
    const int fd = fileno(stream);
    if (data_start < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < data_start)
        return announced;
    // The header is read anew; its data must begin where SoX's read position stands.
    const std::optional<WavHeader> header = read_wav_header(fd);
    if (!header || header->data_start != static_cast<std::uint64_t>(data_start))
        return announced;
    // A size that SoX took for a placeholder announces nothing.
    const bool unknown = announced == 0 || announced == SOX_IGNORE_LENGTH;
    const std::uint64_t audio_end = wav_audio_end(fd, header->data_start, unknown ? 0 : header->data_size,
                                                  static_cast<std::uint64_t>(info.st_size));
    const std::optional<sox_uint64_t> frames = frames_in(*handle, *header, audio_end - header->data_start);
    if (!frames)
        return announced;
    const sox_uint64_t held = *frames * channels;
    return unknown || held < announced ? held : announced;
}
