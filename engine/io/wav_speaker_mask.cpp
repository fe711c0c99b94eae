#include "engine/io/wav_speaker_mask.h"

#include "engine/io/format_table.h"
#include "engine/speakers/speaker_mask.h"
#include "engine/io/wav_header.h"

#include <cstdio>
#include <optional>

namespace {

// The format chunk's bytes up to and with the mask: the common fields (16), the extension's
// size (2), valid bits (2) and the mask (4).
constexpr std::size_t mask_offset = 20;
constexpr std::size_t bytes_with_mask = 24;

}  // namespace

std::uint64_t wav_speaker_mask(const sox_format_t* handle)
{
    auto* stream = static_cast<FILE*>(handle->fp);
    if (!handled_as_wav(handle) || !stream)
        return 0;
    const std::optional<WavHeader> header = read_wav_header(fileno(stream));
    if (!header || header->format.size() < bytes_with_mask ||
        little_endian(header->format, 0, 2) != wav_extensible_format)
        return 0;
    return speaker::for_channels(little_endian(header->format, mask_offset, 4), handle->signal.channels);
}
