// The speaker positions that a task's file source states: a WAV header's channel mask when it
// names one speaker for each channel, else none (not known); a FLAC file's mask comment when it
// can be used, else FLAC's own channel order.
#include "engine/speakers/speaker_mask.h"
#include "engine/tasks/source_speakers.h"

#include "audio_test_files.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace speaker;

// Where SoX's writer puts the format tag and the mask: after "RIFF", the size, "WAVE", the format
// chunk's id and size, and 0 or 20 bytes of that chunk.
constexpr std::size_t tag_offset = 20;
constexpr std::size_t mask_offset = 40;
// The format chunk as SoX writes it for more than two channels: its header and 40 bytes.
constexpr std::size_t format_chunk_end = 12 + 8 + 40;

void write_number(std::string& bytes, std::size_t at, std::uint32_t value, std::size_t width, bool big_endian)
{
    ASSERT_LE(at + width, bytes.size());
    for (std::size_t i = 0; i < width; ++i)
        bytes[at + (big_endian ? width - 1 - i : i)] = static_cast<char>(value >> (8 * i));
}

SpeakerLayout speakers_of(const std::filesystem::path& file, const std::filesystem::path& folder)
{
    const auto task = make_task({{file.string()}, {(folder / "out.wav").string()}});
    SingleFileSource source(*task);
    return source_speakers(source);
}

// The mask of a layout in the order of its bits; 0 for none.
std::uint64_t mask_of(const SpeakerLayout& layout)
{
    std::uint64_t mask = 0;
    for (const std::uint64_t position : layout)
        mask |= position;
    return mask;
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
        bool big_endian = false;             // written as RIFX
        std::optional<std::uint32_t> second_format_mask{};   // a second format chunk, naming these speakers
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
        {"big-endian six channels as SoX writes them", 6, std::nullopt, 0x3F, false, 0, true},
        {"big-endian six channels naming other speakers", 6, 0x633, 0x633, false, 0, true},
        // SoX decodes by the first format chunk.
        {"a second format chunk naming other speakers", 6, std::nullopt, 0x3F, false, 0, false, 0x633},
        {"a second format chunk naming none", 6, 0x633, 0x633, false, 0, false, 0},
    };
    const TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto file = folder / "in.wav";
        std::vector<std::string> argv = {"sox", "-n", "-r", "8000", "-c", std::to_string(c.channels), "-b", "16"};
        if (c.big_endian)
            argv.push_back("-B");
        argv.insert(argv.end(), {file.string(), "trim", "0", "0.1"});
        run_checked(argv);
        std::string bytes = read_file(file);
        ASSERT_EQ(bytes.substr(0, 4), c.big_endian ? "RIFX" : "RIFF");
        if (c.mask)
            write_number(bytes, mask_offset, *c.mask, 4, c.big_endian);
        if (c.plain)
            write_number(bytes, tag_offset, 1, 2, c.big_endian);
        if (c.second_format_mask) {
            std::string format = bytes.substr(12, format_chunk_end - 12);
            write_number(format, mask_offset - 12, *c.second_format_mask, 4, c.big_endian);
            bytes.insert(format_chunk_end, format);
        }
        if (c.chunk_before != 0) {
            std::string chunk = "LIST" + std::string(4, '\0') + std::string(c.chunk_before, 'x');
            write_number(chunk, 4, static_cast<std::uint32_t>(c.chunk_before), 4, c.big_endian);
            bytes.insert(12, chunk);
        }
        write_file(file, bytes);
        EXPECT_EQ(mask_of(speakers_of(file, folder.path())), c.speakers);
    }
}

TEST(FlacSpeakersTest, TakesAUsableMaskCommentElseFlacsOwnOrder)
{
    const SpeakerLayout flac_5_1 = {front_left, front_right, front_centre, low_frequency, back_left, back_right};
    const SpeakerLayout back_and_side = {front_left, front_right, back_left, back_right, side_left, side_right};
    const std::string name = "WAVEFORMATEXTENSIBLE_CHANNEL_MASK=";
    struct Case {
        const char* label;
        std::vector<std::string> comments;
        SpeakerLayout speakers;
    };
    const Case cases[] = {
        {"no mask comment", {}, flac_5_1},
        {"a mask of its six speakers", {name + "0x633"}, back_and_side},
        {"the same in decimal, the name in lower case", {"waveformatextensible_channel_mask=1587"}, back_and_side},
        {"a mask of five speakers", {name + "0x1F"}, flac_5_1},
        {"a mask of eight speakers", {name + "0x63F"}, flac_5_1},
        {"a mask of 0", {name + "0"}, flac_5_1},
        {"text that is not a number", {name + "front"}, flac_5_1},
        {"a number with a trailing blank", {name + "0x633 "}, flac_5_1},
        {"a bad mask comment before a good one", {name + "front", name + "0x633"}, flac_5_1},
    };
    const TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto file = folder / "in.flac";
        std::vector<std::string> argv = {"sox", "-n", "-r", "8000", "-c", "6", "-b", "16"};
        for (const std::string& comment : c.comments)
            argv.insert(argv.end(), {"--add-comment", comment});
        argv.insert(argv.end(), {file.string(), "trim", "0", "0.1"});
        run_checked(argv);
        EXPECT_EQ(speakers_of(file, folder.path()), c.speakers);
    }
}

}  // namespace
