#include "engine/io/trailing_chunks.h"

#include "engine/io/file_bytes.h"
#include "engine/io/thread_stop.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::uint64_t chunk_header_size = 8;
constexpr unsigned max_trailing_chunks = 64;
// The file's last bytes are read backwards in blocks of this size (even, like the distance
// between chunks); a stop is noticed between blocks.
constexpr std::uint64_t block_size = 1 << 14;

// Marks with 1 each offset of the bytes where a chunk header could begin: 4 letters, digits,
// blanks or underscores, not led by a blank, then a size that fits in the bytes searched (whose
// highest bits are clear). Plain arithmetic over the whole block, which the compiler turns into
// vector code: nearly every offset of audio is ruled out here, cheaply. The last 7 offsets of
// the bytes are not marked.
void mark_headers(std::string_view bytes, bool big_endian, std::vector<std::uint8_t>& marks)
{
    static_assert(trailing_chunks_window <= std::uint64_t{1} << 22);
    const std::size_t count = bytes.size();
    marks.resize(count);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::uint8_t* out = marks.data();
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char c = in[i];
        const auto letter = static_cast<unsigned char>((c & 0xDF) - 'A');   // either case
        const auto digit = static_cast<unsigned char>(c - '0');
        // The classes do not overlap: a sum, which vectorises where an "or" of them does not.
        out[i] = static_cast<std::uint8_t>((letter < 26) + (digit < 10) + (c == ' ') + (c == '_'));
    }
    // The size's most significant byte and the one after it.
    const unsigned char* size_top = in + (big_endian ? 4 : 7);
    const unsigned char* size_next = in + (big_endian ? 5 : 6);
    for (std::size_t i = 0; i + chunk_header_size <= count; ++i)
        out[i] = out[i] & out[i + 1] & out[i + 2] & out[i + 3] & static_cast<std::uint8_t>(in[i] != ' ') &
                 static_cast<std::uint8_t>(size_top[i] == 0) & static_cast<std::uint8_t>(size_next[i] < 0x40);
}

// The search from the file's end backwards. Each offset visited knows at once how many chunks
// run from it to the file's end, since the chunk after it was visited before it; no run is
// ever walked.
class TrailingRuns {
public:
    TrailingRuns(std::uint64_t window_start, std::uint64_t file_size, bool big_endian)
        : m_window_start(window_start),
          m_file_size(file_size),
          m_big_endian(big_endian),
          m_first(file_size)
    {
    }

    // The offset `at`, whose 8 bytes are those of `header`, and every offset after it were visited.
    void visit(std::uint64_t at, std::string_view header)
    {
        const std::uint64_t size = read_number(header, 4, 4, m_big_endian);
        if (at + chunk_header_size + size > m_file_size)
            return;
        const std::uint64_t next = at + chunk_header_size + size + size % 2;
        unsigned chunks = 0;
        if (next >= m_file_size)
            chunks = 1;   // ends at the file's end, or its pad byte is missing
        else if (const unsigned after = m_run_lengths.empty() ? 0 : m_run_lengths[index(next)]; after != 0)
            chunks = after + 1;
        if (chunks != 0 && chunks <= max_trailing_chunks) {
            if (m_run_lengths.empty())
                m_run_lengths.resize(index(m_file_size) + 1);
            m_run_lengths[index(at)] = static_cast<std::uint8_t>(chunks);
            m_first = at;
        }
    }

    // The earliest offset visited where a run begins; the file's end when none does.
    std::uint64_t first() const { return m_first; }

private:
    std::size_t index(std::uint64_t at) const { return static_cast<std::size_t>((at - m_window_start) / 2); }

    std::uint64_t m_window_start;
    std::uint64_t m_file_size;
    bool m_big_endian;
    // Chunks from each offset to the file's end; 0: no run. Made when the first run is found:
    // audio has none.
    std::vector<std::uint8_t> m_run_lengths;
    std::uint64_t m_first;
};

}  // namespace

std::uint64_t trailing_chunks_start(int fd, std::uint64_t from, std::uint64_t file_size, bool big_endian)
{
    if (from + chunk_header_size > file_size)
        return file_size;
    // The first offset searched, at an even distance from `from`.
    std::uint64_t window_start = from;
    if (file_size - from > trailing_chunks_window)
        window_start = file_size - trailing_chunks_window + (file_size - trailing_chunks_window - from) % 2;
    TrailingRuns runs(window_start, file_size, big_endian);
    std::string bytes;
    std::vector<std::uint8_t> marks;
    const std::uint64_t last_offset = file_size - chunk_header_size;
    // Blocks at multiples of block_size from window_start, the first one read holding last_offset.
    for (std::uint64_t block_start = window_start + (last_offset - window_start) / block_size * block_size;;
         block_start -= block_size) {
        if (thread_stop_requested())
            return file_size;
        // The block's offsets up to the last one, and the 8 bytes of a chunk header at each.
        const std::uint64_t top = std::min(block_start + block_size - 2, last_offset - (last_offset - block_start) % 2);
        bytes.resize(static_cast<std::size_t>(top + chunk_header_size - block_start));
        if (!read_at(fd, block_start, bytes))
            return file_size;
        mark_headers(bytes, big_endian, marks);
        // Groups of 8 offsets, the last first; in audio, most hold no mark.
        const auto last = static_cast<std::size_t>(top - block_start);
        for (std::size_t group = last / 8 * 8 + 8; group > 0;) {
            group -= 8;
            std::uint64_t word = 0;
            std::memcpy(&word, marks.data() + group, sizeof word);
            if (word == 0)
                continue;
            for (std::size_t i = std::min(group + 6, last) + 2; i > group;) {
                i -= 2;
                if (marks[i])
                    runs.visit(block_start + i, std::string_view(bytes.data() + i, chunk_header_size));
            }
        }
        if (block_start == window_start)
            break;
    }
    return runs.first();
}
