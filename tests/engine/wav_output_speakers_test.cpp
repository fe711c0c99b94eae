// The speakers written into the header of a finished WAV file: the channel mask of a header in
// the extensible format changes, and nothing else of the file.
#include "engine/io/wav_output_speakers.h"

#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <optional>

namespace {

// Where SoX's writer puts the mask: after "RIFF", the size, "WAVE", the format chunk's id and
// size, and 20 bytes of that chunk.
constexpr std::size_t mask_offset = 40;

std::string little_endian_bytes(std::uint32_t value)
{
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

TEST(WavOutputSpeakersTest, WritesTheMaskOfAnExtensibleHeaderAlone)
{
    struct Case {
        const char* label;
        std::vector<std::string> format;   // sox's options of the file
        std::size_t chunk_before;          // the body of a chunk put before the format chunk
        int open_flags;
        bool written;
        std::optional<std::size_t> mask_at;   // none: the file stays as it was
    };
    const Case cases[] = {
        {"extensible", {"-c", "6"}, 0, O_RDWR, true, mask_offset},
        {"behind another chunk", {"-c", "6"}, 10, O_RDWR, true, mask_offset + 18},
        {"u-law, which names no speakers", {"-c", "6", "-e", "u-law"}, 0, O_RDWR, true, std::nullopt},
        {"open for reading alone", {"-c", "6"}, 0, O_RDONLY, false, std::nullopt},
        {"not a WAV file", {"-c", "6", "-t", "aiff"}, 0, O_RDWR, false, std::nullopt},
    };
    const TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto file = folder / "out.wav";
        std::vector<std::string> synth = {"sox", "-n", "-r", "8000", "-b", "16"};
        synth.insert(synth.end(), c.format.begin(), c.format.end());
        synth.insert(synth.end(), {file.string(), "trim", "0", "0.1"});
        run_checked(synth);
        std::string bytes = read_file(file);
        if (c.chunk_before != 0) {
            bytes.insert(12, "JUNK" + little_endian_bytes(static_cast<std::uint32_t>(c.chunk_before)) +
                                 std::string(c.chunk_before, 'x'));
            write_file(file, bytes);
        }

        const int fd = open(file.c_str(), c.open_flags | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(write_wav_speaker_mask(fd, 0x60F), c.written);
        close(fd);

        if (c.mask_at)
            bytes.replace(*c.mask_at, 4, little_endian_bytes(0x60F));
        EXPECT_EQ(read_file(file), bytes);
    }
}

}  // namespace
