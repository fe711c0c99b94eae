#pragma once
// Bytes of an open file read at offsets with pread (a read position that another reader keeps
// is left alone), and the numbers they hold.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Exactly that many bytes at the offset; none when the file holds fewer there or cannot be read
// at offsets (a pipe).
std::optional<std::string> read_at(int fd, std::uint64_t offset, std::uint64_t count);
// The same into `bytes`, as many as it holds: false when they cannot all be read.
bool read_at(int fd, std::uint64_t offset, std::string& bytes);

// The unsigned number of `size` bytes at `at`, big- or little-endian.
inline std::uint32_t read_number(std::string_view bytes, std::size_t at, int size, bool big_endian)
{
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        const int byte = big_endian ? i : size - 1 - i;
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(byte)]);
    }
    return value;
}
