#include "engine/io/file_bytes.h"

#include <unistd.h>

#include <limits>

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

std::uint32_t read_number(std::string_view bytes, std::size_t at, int size, bool big_endian)
{
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        const int byte = big_endian ? i : size - 1 - i;
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(byte)]);
    }
    return value;
}
