#include "engine/io/wav_facts.h"

#include "engine/io/wav_header.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>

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
        const sox_uint64_t block_bytes = header.block_bytes, block_frames = header.block_frames;
        if (block_bytes == 0 || block_frames == 0)
            return std::nullopt;
        // A last, partial block holds the frames of its channels' headers (MS: 7 bytes each with
        // 2 frames; IMA: 4 bytes each with 1) and those of the whole bytes after them.
        const sox_uint64_t rest = bytes % block_bytes;
        sox_uint64_t partial = 0;
        if (handle.encoding.encoding == SOX_ENCODING_MS_ADPCM && rest >= 7 * channels)
            partial = 2 * (rest - 7 * channels) / channels + 2;
        else if (handle.encoding.encoding == SOX_ENCODING_IMA_ADPCM && rest >= 4 * channels)
            partial = 8 * ((rest - 4 * channels) / (4 * channels)) + 1;
        return bytes / block_bytes * block_frames + std::min(partial, block_frames);
    }
    default: {
        const unsigned sample_bytes = fixed_sample_bytes(handle.encoding);
        if (sample_bytes == 0)
            return std::nullopt;
        return bytes / (sample_bytes * channels);
    }
    }
}

// The samples that the data of a regular file holds; none when that cannot be told.
std::optional<sox_uint64_t> held_samples(const sox_format_t& handle, const WavHeader& header, int fd)
{
    const sox_uint64_t announced = handle.signal.length;
    const sox_uint64_t channels = handle.signal.channels;
    struct stat info{};
    const off_t data_start = ftello(static_cast<FILE*>(handle.fp));
    // The data must begin where SoX's read position stands.
    if (channels == 0 || data_start < 0 || header.data_start != static_cast<std::uint64_t>(data_start) ||
        fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < data_start)
        return std::nullopt;
    // A size that SoX took for a placeholder announces nothing.
    const bool unknown = announced == 0 || announced == SOX_IGNORE_LENGTH;
    const std::uint64_t audio_end = wav_audio_end(fd, header, static_cast<std::uint64_t>(info.st_size), unknown);
    const std::optional<sox_uint64_t> frames = frames_in(handle, header, audio_end - header.data_start);
    if (!frames)
        return std::nullopt;
    const sox_uint64_t held = *frames * channels;
    return unknown || held < announced ? held : announced;
}

}  // namespace

WavFacts wav_facts(sox_format_t* handle, bool length_wanted)
{
    WavFacts facts{handle->signal.length, 0};
    auto* stream = static_cast<FILE*>(handle->fp);
    if (!stream)
        return facts;
    const int fd = fileno(stream);
    const std::optional<WavHeader> header = read_wav_header(fd);
    if (!header)
        return facts;
    facts.channel_mask = header->channel_mask;
    if (length_wanted)
        facts.held = held_samples(*handle, *header, fd).value_or(facts.held);
    return facts;
}
