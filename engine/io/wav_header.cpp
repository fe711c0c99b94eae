#include "engine/io/wav_header.h"

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::uint64_t chunk_header_size = 8;
// The fields of a "fmt " chunk that are read: the common ones (16), the extension's size (2),
// then frames per block (ADPCM) or valid bits (2) and the channel mask (4).
constexpr std::uint64_t format_bytes_read = 24;
// A "ds64" chunk: the RIFF size, then the data size.
constexpr std::uint64_t ds64_data_size_offset = 8;
// All ones: the data size of an RF64 file, which its "ds64" chunk gives, or a writer's "unknown".
constexpr std::uint32_t size_unknown = 0xFFFFFFFF;

// Exactly that many bytes at the offset, or none.
std::optional<std::string> read_at(int fd, std::uint64_t offset, std::uint64_t count)
{
    std::string bytes(static_cast<std::size_t>(count), '\0');
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        return std::nullopt;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (got <= 0)
            return std::nullopt;
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

// The offset after a chunk of that size at `at`: chunks are padded to an even size.
std::uint64_t after_chunk(std::uint64_t at, std::uint64_t size)
{
    return at + chunk_header_size + size + size % 2;
}

// Chunks that follow data of unknown length. A chunk there is taken as one when its id is four
// letters, digits, blanks or underscores (not led by a blank), when it fits in the file, and when
// it and the chunks after it end exactly at the file's end (the last one's pad byte may be
// missing), with no more than max_trailing_chunks of them. Audio bytes pass all of this by
// chance at an offset with a probability of about 4e-3 (the id) times 2^-31 (a size that ends
// the file, or the chain that reaches it), 2e-12: about once in 1000 GiB of random data
// that announces no length.
class TrailingChunks {
public:
    TrailingChunks(int fd, std::uint64_t file_size) : m_fd(fd), m_file_size(file_size) {}

    // Whether the 8 bytes of a chunk header at `at` could start such a chunk.
    bool looks_like_chunk(std::string_view header, std::uint64_t at) const
    {
        const auto id_byte = [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_';
        };
        return header[0] != ' ' && std::all_of(header.begin(), header.begin() + 4, id_byte) &&
               at + chunk_header_size + little_endian(header, 4, 4) <= m_file_size;
    }

    // Whether chunks that start at `at` run to the file's end.
    bool run_to_end(std::uint64_t at) { return chunks_to_end(at) <= max_trailing_chunks; }

private:
    static constexpr unsigned max_trailing_chunks = 64;
    static constexpr unsigned no_chain = std::numeric_limits<unsigned>::max();
    // Counts are kept for the offsets that walks passed, so a chain is seldom walked twice.
    static constexpr std::size_t max_known = 1 << 16;

    // The chunks from `at` to the file's end, no_chain when they do not reach it.
    unsigned chunks_to_end(std::uint64_t at)
    {
        std::vector<std::uint64_t> walked;
        unsigned count = no_chain;
        for (;;) {
            if (const auto known = m_known.find(at); known != m_known.end()) {
                count = known->second;
                break;
            }
            const std::optional<std::string> header =
                at + chunk_header_size <= m_file_size ? read_at(m_fd, at, chunk_header_size) : std::nullopt;
            if (!header || !looks_like_chunk(*header, at))
                break;
            walked.push_back(at);
            const std::uint64_t size = little_endian(*header, 4, 4);
            const std::uint64_t next = after_chunk(at, size);
            if (next == m_file_size || next == m_file_size + 1) {
                count = 0;
                break;
            }
            if (walked.size() > max_trailing_chunks) {
                // Too many for the first; those after it may still be few enough.
                m_known[walked.front()] = no_chain;
                return no_chain;
            }
            at = next;
        }
        if (m_known.size() + walked.size() > max_known)
            m_known.clear();
        for (auto chunk = walked.rbegin(); chunk != walked.rend(); ++chunk) {
            count = count == no_chain ? no_chain : count + 1;
            m_known[*chunk] = count;
        }
        return count;
    }

    int m_fd;
    std::uint64_t m_file_size;
    std::unordered_map<std::uint64_t, unsigned> m_known;
};

// The first offset from `from` (at an even distance from it) where chunks run to the file's end;
// the file's end when none does.
std::uint64_t first_trailing_chunk(int fd, std::uint64_t from, std::uint64_t file_size)
{
    constexpr std::uint64_t block = 1 << 16;
    TrailingChunks chunks(fd, file_size);
    for (std::uint64_t start = from; start + chunk_header_size <= file_size; start += block) {
        const std::uint64_t count = std::min(block + chunk_header_size, file_size - start);
        const std::optional<std::string> bytes = read_at(fd, start, count);
        if (!bytes)
            return file_size;
        for (std::uint64_t at = 0; at < block && at + chunk_header_size <= count; at += 2) {
            const std::string_view header = std::string_view(*bytes).substr(static_cast<std::size_t>(at), chunk_header_size);
            if (chunks.looks_like_chunk(header, start + at) && chunks.run_to_end(start + at))
                return start + at;
        }
    }
    return file_size;
}

}  // namespace

std::uint32_t little_endian(std::string_view bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::optional<WavHeader> read_wav_header(int fd)
{
    const std::optional<std::string> riff = read_at(fd, 0, 12);
    if (!riff || (!riff->starts_with("RIFF") && !riff->starts_with("RF64")) || riff->substr(8, 4) != "WAVE")
        return std::nullopt;
    const bool rf64 = riff->starts_with("RF64");
    std::optional<std::string> format;
    std::uint64_t format_start = 0;
    std::uint64_t rf64_data_size = 0;
    // Chunks: an id, a little-endian size and the data, padded to an even size.
    for (std::uint64_t at = 12;;) {
        const std::optional<std::string> header = read_at(fd, at, chunk_header_size);
        if (!header)
            return std::nullopt;
        const std::string_view id = std::string_view(*header).substr(0, 4);
        const std::uint64_t size = little_endian(*header, 4, 4);
        const std::uint64_t body = at + chunk_header_size;
        if (id == "fmt ") {
            format = read_at(fd, body, std::min(size, format_bytes_read));
            format_start = body;
        } else if (id == "ds64" && rf64 && size >= ds64_data_size_offset + 8) {
            const std::optional<std::string> sizes = read_at(fd, body, ds64_data_size_offset + 8);
            if (!sizes)
                return std::nullopt;
            rf64_data_size = little_endian(*sizes, ds64_data_size_offset, 4) |
                             std::uint64_t{little_endian(*sizes, ds64_data_size_offset + 4, 4)} << 32;
        } else if (id == "data") {
            if (!format)
                return std::nullopt;
            const std::uint64_t data_size = rf64 && size == size_unknown ? rf64_data_size : size;
            return WavHeader{std::move(*format), format_start, body, data_size == size_unknown ? 0 : data_size};
        }
        at = after_chunk(at, size);
    }
}

std::uint64_t wav_audio_end(int fd, std::uint64_t data_start, std::uint64_t data_size, std::uint64_t file_size)
{
    if (data_start >= file_size)
        return data_start;
    if (data_size != 0 && data_size <= file_size - data_start)
        return data_start + data_size;
    return first_trailing_chunk(fd, data_start, file_size);
}
