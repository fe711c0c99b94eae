#include "engine/io/wav_header.h"

#include "engine/io/file_bytes.h"
#include "engine/io/thread_stop.h"
#include "engine/io/trailing_chunks.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

constexpr std::uint64_t chunk_header_size = 8;
// The format tag of the extensible format, whose chunk holds a channel mask.
constexpr std::uint32_t extensible_format = 0xFFFE;
// The fields of a "fmt " chunk that are read: format tag (2), channels (2), rate (4), bytes per
// second (4), block size (2), bits (2), the extension's size (2), then frames per block (ADPCM)
// or valid bits (2) and the channel mask (4).
constexpr std::uint64_t format_bytes_read = 24;
constexpr std::size_t block_size_offset = 12;
constexpr std::size_t block_frames_offset = 18;
constexpr std::size_t extension_size_offset = 16;
constexpr std::size_t mask_offset = 20;
// The extension's size when it holds every field of the extensible format, the mask among them.
constexpr std::uint32_t full_extension_size = 22;
// A "ds64" chunk: the RIFF size, then the data size.
constexpr std::uint64_t ds64_data_size_offset = 8;
// All ones: the data size of an RF64 file, which its "ds64" chunk gives, or a writer's "unknown".
constexpr std::uint32_t size_unknown = 0xFFFFFFFF;

// The offset after a chunk of that size at `at`: chunks are padded to an even size.
std::uint64_t after_chunk(std::uint64_t at, std::uint64_t size)
{
    return at + chunk_header_size + size + size % 2;
}

// The fields of a "fmt " chunk's leading bytes that SoX does not hand on.
void read_format(std::string_view format, std::uint64_t format_start, WavHeader& header)
{
    const auto number = [&](std::size_t at, int size) { return read_number(format, at, size, header.big_endian); };
    const bool extensible = format.size() >= 2 && number(0, 2) == extensible_format;
    if (extensible && format.size() >= mask_offset + 4) {
        header.channel_mask = number(mask_offset, 4);
        if (number(extension_size_offset, 2) >= full_extension_size)
            header.mask_at = format_start + mask_offset;
    }
    if (!extensible && format.size() >= block_frames_offset + 2) {
        header.block_bytes = number(block_size_offset, 2);
        header.block_frames = number(block_frames_offset, 2);
    }
}

}  // namespace

std::optional<WavHeader> read_wav_header(int fd)
{
    const std::optional<std::string> riff = read_at(fd, 0, 12);
    if (!riff || riff->substr(8, 4) != "WAVE")
        return std::nullopt;
    WavHeader header;
    const bool rf64 = riff->starts_with("RF64");
    header.big_endian = riff->starts_with("RIFX");
    if (!rf64 && !header.big_endian && !riff->starts_with("RIFF"))
        return std::nullopt;
    bool format_read = false;
    std::uint64_t rf64_data_size = 0;
    // Chunks: an id, a size and the data, padded to an even size.
    for (std::uint64_t at = 12; !thread_stop_requested();) {
        const std::optional<std::string> chunk = read_at(fd, at, chunk_header_size);
        if (!chunk)
            return std::nullopt;
        const std::string_view id = std::string_view(*chunk).substr(0, 4);
        const std::uint64_t size = read_number(*chunk, 4, 4, header.big_endian);
        const std::uint64_t body = at + chunk_header_size;
        if (id == "fmt " && !format_read) {
            const std::optional<std::string> format = read_at(fd, body, std::min(size, format_bytes_read));
            if (!format)
                return std::nullopt;
            read_format(*format, body, header);
            format_read = true;
        } else if (id == "ds64" && rf64 && size >= ds64_data_size_offset + 8) {
            const std::optional<std::string> sizes = read_at(fd, body, ds64_data_size_offset + 8);
            if (!sizes)
                return std::nullopt;
            rf64_data_size = read_number(*sizes, ds64_data_size_offset, 4, false) |
                             std::uint64_t{read_number(*sizes, ds64_data_size_offset + 4, 4, false)} << 32;
        } else if (id == "data") {
            if (!format_read)
                return std::nullopt;
            const std::uint64_t data_size = rf64 && size == size_unknown ? rf64_data_size : size;
            header.data_start = body;
            header.data_size = data_size == size_unknown ? 0 : data_size;
            return header;
        }
        at = after_chunk(at, size);
    }
    return std::nullopt;
}

std::uint64_t wav_audio_end(int fd, const WavHeader& header, std::uint64_t file_size, bool size_unknown)
{
    if (header.data_start >= file_size)
        return header.data_start;
    if (!size_unknown && header.data_size != 0 && header.data_size <= file_size - header.data_start)
        return header.data_start + header.data_size;
    return trailing_chunks_start(fd, header.data_start, file_size, header.big_endian);
}
