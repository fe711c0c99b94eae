#include "engine/io/trailing_chunks.h"

#include "engine/io/file_bytes.h"
#include "engine/io/thread_stop.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::uint64_t chunk_header_size = 8;
constexpr unsigned max_trailing_chunks = 64;
// The file's last bytes are read backwards in blocks of this size (even, like every chunk offset);
// a stop is noticed between blocks.
constexpr std::uint64_t block_size = 1 << 16;

constexpr std::array<bool, 256> id_bytes = [] {
    std::array<bool, 256> table{};
    for (int c = 'A'; c <= 'Z'; ++c)
        table[static_cast<std::size_t>(c)] = true;
    for (int c = 'a'; c <= 'z'; ++c)
        table[static_cast<std::size_t>(c)] = true;
    for (int c = '0'; c <= '9'; ++c)
        table[static_cast<std::size_t>(c)] = true;
    table[' '] = true;
    table['_'] = true;
    return table;
}();

bool is_chunk_id(const char* id)
{
    const auto byte = [id](int i) { return id_bytes[static_cast<unsigned char>(id[i])]; };
    return id[0] != ' ' && byte(0) && byte(1) && byte(2) && byte(3);
}

}  // namespace

std::uint64_t trailing_chunks_start(int fd, std::uint64_t from, std::uint64_t file_size, bool big_endian)
{
    if (from + chunk_header_size > file_size)
        return file_size;
    // The first offset searched: at an even distance from `from`.
    std::uint64_t window_start = from;
    if (file_size - from > trailing_chunks_window)
        window_start = file_size - trailing_chunks_window + (file_size - trailing_chunks_window - from) % 2;
    // Offsets are visited from the end backwards, so the chunk that follows a chunk has been
    // visited before it: the number of chunks from each offset to the file's end is known at once
    // (0: no run of chunks begins there), and no run is ever walked.
    std::vector<std::uint8_t> run_lengths((file_size - window_start) / 2 + 1, 0);
    std::uint64_t first = file_size;
    const std::uint64_t last_offset = file_size - chunk_header_size;
    // Blocks at multiples of block_size from window_start, the last one holding last_offset.
    for (std::uint64_t block_start = window_start + (last_offset - window_start) / block_size * block_size;;
         block_start -= block_size) {
        if (thread_stop_requested())
            return file_size;
        // The block and the header of a chunk at its last offset.
        const std::uint64_t block_end = std::min(block_start + block_size, last_offset + 2);
        const std::optional<std::string> bytes =
            read_at(fd, block_start, std::min(block_end + chunk_header_size, file_size) - block_start);
        if (!bytes)
            return file_size;
        const std::uint64_t top = block_end - 2 - (block_end - 2 - block_start) % 2;
        for (std::uint64_t at = top + 2; at > block_start;) {
            at -= 2;
            const char* header = bytes->data() + (at - block_start);
            if (!is_chunk_id(header))
                continue;
            const std::uint64_t size = read_number(std::string_view(header + 4, 4), 0, 4, big_endian);
            if (at + chunk_header_size + size > file_size)
                continue;
            const std::uint64_t next = at + chunk_header_size + size + size % 2;
            unsigned chunks = 0;
            if (next >= file_size)
                chunks = 1;   // ends at the file's end, or its pad byte is missing
            else if (const unsigned after = run_lengths[(next - window_start) / 2]; after != 0)
                chunks = after + 1;
            if (chunks != 0 && chunks <= max_trailing_chunks) {
                run_lengths[(at - window_start) / 2] = static_cast<std::uint8_t>(chunks);
                first = at;
            }
        }
        if (block_start == window_start)
            break;
    }
    return first;
}
