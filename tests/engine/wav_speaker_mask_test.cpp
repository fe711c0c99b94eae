// The speaker positions of WAV files: the header's channel mask when it names one speaker for
// each channel, else none (not known).
#include "engine/speakers/speaker_mask.h"
#include "engine/io/wav_speaker_mask.h"

#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Where SoX's writer puts the format tag and the mask: after "RIFF", the size, "WAVE", the format
// chunk's id and size, and 0 or 20 bytes of that chunk.
constexpr std::size_t tag_offset = 20;
constexpr std::size_t mask_offset = 40;

void write_number(std::string& bytes, std::size_t at, std::uint32_t value, std::size_t width)
{
    ASSERT_LE(at + width, bytes.size());
    for (std::size_t i = 0; i < width; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

std::uint64_t speakers_of(const std::filesystem::path& file)
{
    sox_format_t* handle = sox_open_read(file.c_str(), nullptr, nullptr, nullptr);
    EXPECT_NE(handle, nullptr);
    if (!handle)
        return 0;
    const std::uint64_t speakers = wav_speaker_mask(handle);
    sox_close(handle);
    return speakers;
}

TEST(WavSpeakerMaskTest, TakesTheHeadersMaskWhenItNamesEveryChannel)
{
    struct Case {
        const char* label;
        int channels;
        std::optional<std::uint32_t> mask;   // written over SoX's; none: SoX's own
        std::uint64_t speakers;
        bool plain = false;                  // the format tag made that of plain PCM
        std::size_t chunk_before = 0;        // the body of a chunk put before the format chunk
    };
    const Case cases[] = {
        {"six channels as SoX writes them", 6, std::nullopt, 0x3F},
        {"six channels naming other speakers", 6, 0x633, 0x633},
        {"six channels naming none", 6, 0, 0},
        {"six channels naming five speakers", 6, 0x1F, 0},
        {"six channels in the plain format", 6, std::nullopt, 0, true},
        {"six channels behind a long chunk", 6, 0x633, 0x633, false, 70000},
        {"four channels as SoX writes them", 4, std::nullopt, 0x33},
        {"four channels naming none", 4, 0, 0},
    };
    const TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto file = folder / "in.wav";
        run_checked({"sox", "-n", "-r", "8000", "-c", std::to_string(c.channels), "-b", "16", file.string(), "trim", "0", "0.1"});
        std::string bytes = read_file(file);
        if (c.mask)
            write_number(bytes, mask_offset, *c.mask, 4);
        if (c.plain)
            write_number(bytes, tag_offset, 1, 2);
        if (c.chunk_before != 0) {
            std::string chunk = "LIST" + std::string(4, '\0') + std::string(c.chunk_before, 'x');
            write_number(chunk, 4, static_cast<std::uint32_t>(c.chunk_before), 4);
            bytes.insert(12, chunk);
        }
        write_file(file, bytes);
        EXPECT_EQ(speakers_of(file), c.speakers);
    }
}

}  // namespace
