#include "engine/io/wav_output_speakers.h"

#include "engine/io/format_table.h"
#include "engine/io/wav_header.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <optional>

namespace {

constexpr std::uint32_t full_extension_size = 22;

}  // namespace

bool names_wav_speakers(const sox_format_t* handle)
{
    return handled_as_wav(handle) && handle->signal.channels > 2 &&
           !(handle->filetype && std::strcmp(handle->filetype, "amb") == 0);
}

bool write_wav_speaker_mask(int fd, std::uint64_t mask)
{
    const std::optional<WavHeader> header = read_wav_header(fd);
    if (!header)
        return false;
    if (header->format.size() < wav_channel_mask_offset + 4 ||
        little_endian(header->format, 0, 2) != wav_extensible_format ||
        little_endian(header->format, wav_extension_size_offset, 2) < full_extension_size)
        return true;
    const unsigned char bytes[4] = {static_cast<unsigned char>(mask), static_cast<unsigned char>(mask >> 8),
                                    static_cast<unsigned char>(mask >> 16), static_cast<unsigned char>(mask >> 24)};
    const auto at = static_cast<off_t>(header->format_start + wav_channel_mask_offset);
    return pwrite(fd, bytes, sizeof bytes, at) == static_cast<ssize_t>(sizeof bytes);
}

bool write_wav_speaker_mask(const std::string& path, std::uint64_t mask)
{
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = write_wav_speaker_mask(fd, mask);
    return close(fd) == 0 && written;
}
