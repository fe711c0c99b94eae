// Where the chunks that follow WAV data of unknown length begin: a run of chunks that ends
// exactly at the file's end, searched in the file's last bytes only.
#include "engine/io/thread_stop.h"
#include "engine/io/trailing_chunks.h"

#include "support/process.h"
#include "support/temp_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace {

// Bytes that look like audio: none of them can begin a chunk's id.
std::string audio(std::size_t size)
{
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245 + 12345;
        byte = static_cast<char>(0x80 | (state >> 24));
    }
    return bytes;
}

std::string size_field(std::uint32_t size, bool big_endian)
{
    std::string field(4, '\0');
    for (int i = 0; i < 4; ++i)
        field[static_cast<std::size_t>(big_endian ? 3 - i : i)] = static_cast<char>(size >> (8 * i));
    return field;
}

// A chunk with a body of `size` bytes, padded to an even size unless the pad is left out.
std::string chunk(const std::string& id, std::uint32_t size, bool big_endian = false, bool pad = true)
{
    return id + size_field(size, big_endian) + std::string(size + (pad ? size % 2 : 0), 't');
}

std::string repeated(const std::string& bytes, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += bytes;
    return all;
}

class TrailingChunksTest : public ::testing::Test {
protected:
    // Where the run begins in a file of those bytes, searched from offset 0.
    std::uint64_t run_start(const std::string& bytes, bool big_endian = false)
    {
        const auto path = m_folder / "data";
        write_file(path, bytes);
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        const std::uint64_t start = trailing_chunks_start(fd, 0, bytes.size(), big_endian);
        close(fd);
        return start;
    }

    TempFolder m_folder;
};

TEST_F(TrailingChunksTest, FindsTheRunThatEndsAtTheFilesEnd)
{
    const std::string sound = audio(1000);
    const std::uint64_t window = trailing_chunks_window;
    struct Case {
        const char* label;
        std::string bytes;
        std::uint64_t start;   // where the run begins; the file's size when there is none
        bool big_endian = false;
    };
    const Case cases[] = {
        {"audio alone", sound, 1000},
        {"one chunk", sound + chunk("LIST", 100), 1000},
        {"tags and cue points", sound + chunk("LIST", 100) + chunk("id3 ", 31) + chunk("cue ", 28), 1000},
        {"a last chunk of an odd size without its pad byte", sound + chunk("id3 ", 101, false, false), 1000},
        {"a chunk whose size runs past the file's end", sound + chunk("LIST", 100).substr(0, 60), 1060},
        {"chunks that end before the file's end", sound + chunk("LIST", 100) + audio(10), 1118},
        {"a run of 64 chunks", sound + repeated(chunk("JUNK", 0), 64), 1000},
        {"a run of 65 chunks: its last 64", sound + repeated(chunk("JUNK", 0), 65), 1008},
        {"an id led by a blank", sound + chunk(" IST", 100), 1108},
        {"big-endian sizes", sound + chunk("LIST", 100, true), 1000, true},
        {"big-endian sizes read as little-endian", sound + chunk("LIST", 100, true), 1108},
        {"a run that begins in the last bytes searched", audio(window) + chunk("LIST", 100), window},
        {"a run that begins before them", audio(1000) + chunk("LIST", window), window + 1008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(run_start(c.bytes, c.big_endian), c.start);
    }
}

TEST_F(TrailingChunksTest, AStopEndsTheSearchWithTheFilesEnd)
{
    const std::atomic<bool> stopping{true};
    const ThreadStop stop(stopping);
    const std::string bytes = audio(1000) + chunk("LIST", 100);
    EXPECT_EQ(run_start(bytes), bytes.size());
}

}  // namespace
