// Surround sources exported to WAV as the main view asks for it (no channel count), end to end
// through engine_cli: a WAV holds its channels in the order of its channel mask's bits, and its
// header names the speakers that they are at; tracks whose speakers the source does not name keep
// their order under a mask of 0.
#include "engine_cli_output.h"
#include "surround_sources.h"
#include "support/decoded_audio.h"
#include "support/process.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The tool runs under the leak checker in the test build: SoX's own leaks are not ours.
const ScopedEnv library_leaks("LSAN_OPTIONS", "suppressions=" CUT_SOURCE_DIR "/tests/engine/lsan_library_leaks.txt");

constexpr std::uint32_t extensible = 0xFFFE;

struct Header {
    std::uint32_t format;
    std::uint32_t mask;
};

// SoX writes the format chunk first: its tag at 20, the extensible format's mask at 40.
Header header_of(const std::filesystem::path& wav)
{
    const std::string bytes = read_file(wav);
    const auto number = [&](std::size_t at, int size) {
        std::uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
        return value;
    };
    return {number(20, 2), number(40, 4)};
}

// Exports the piece that the surround tests hear to the output with the options.
void export_piece(const std::filesystem::path& input, const std::string& options, const std::filesystem::path& output)
{
    const ProcessResult edit =
        run_export(input, options, output, "trim 0.250000 2.500000", output.parent_path() / "log.txt");
    ASSERT_EQ(last_block(edit.output)["status"], "success") << edit.output;
}

// Each channel k of the output holds the track order[k] alone. Lossy encoders change a track's
// level: Vorbis raises an LFE's by a third.
void expect_tracks(const std::filesystem::path& output, const std::vector<std::size_t>& order)
{
    const ProbedAudio probed = probe_audio(output);
    ASSERT_EQ(probed.channels, static_cast<int>(order.size()));
    expect_dealt(ffmpeg_samples(output), probed.channels, order, probed.rate, 0.4);
}

class WavSpeakersExportTest : public ::testing::TestWithParam<SurroundSource> {};

TEST_P(WavSpeakersExportTest, EachChannelIsWrittenAtItsSpeaker)
{
    const SurroundSource& source = GetParam();
    const TempFolder folder;
    const auto output = folder / "out.wav";
    ASSERT_NO_FATAL_FAILURE(export_piece(make_surround_source(source, folder.path()), "", output));

    const Header header = header_of(output);
    EXPECT_EQ(header.format, extensible);
    EXPECT_EQ(header.mask, source.mask) << std::hex;
    // The synthesised tracks sit at the mask's speakers in the order of its bits.
    expect_tracks(output, tracks_in_order(source.places.size()));
}

TEST(UnknownSpeakersWavExportTest, TracksKeepTheirOrderAndNoSpeakersAreNamed)
{
    for (const auto& [kind, name] : unnamed_track_headers) {
        SCOPED_TRACE(name);
        const TempFolder folder;
        const auto output = folder / "out.wav";
        ASSERT_NO_FATAL_FAILURE(export_piece(make_unnamed_tracks(kind, folder.path()), "", output));
        const Header header = header_of(output);
        EXPECT_EQ(header.format, extensible);
        EXPECT_EQ(header.mask, 0u) << std::hex;
        expect_tracks(output, tracks_in_order(6));
    }
}

// Ogg Vorbis defines the speakers of each channel count: its order differs from WAV's from three
// channels on, except for four (FL FR BL BR).
TEST(VorbisWavExportTest, EachChannelCountIsWrittenInWavsOrder)
{
    struct Case {
        int channels;
        std::uint32_t mask;
        std::vector<std::size_t> order;   // the Vorbis channel of each WAV channel
    };
    const Case cases[] = {
        {3, 0x7, {0, 2, 1}},                      // FL FC FR
        {4, 0x33, {0, 1, 2, 3}},                  // FL FR BL BR
        {5, 0x37, {0, 2, 1, 3, 4}},               // FL FC FR BL BR
        {7, 0x70F, {0, 2, 1, 6, 5, 3, 4}},        // FL FC FR SL SR BC LFE
    };
    const TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels");
        // SoX's writer keeps the channels in the order it is given them.
        const auto input = folder / "in.ogg";
        std::vector<std::string> synth = {"sox", "-D", "-n", "-r", "48000", "-c", std::to_string(c.channels),
                                          input.string(), "synth", "3"};
        for (int channel = 0; channel < c.channels; ++channel)
            synth.insert(synth.end(), {"sine", std::to_string(surround_frequencies[static_cast<std::size_t>(channel)])});
        synth.insert(synth.end(), {"vol", std::to_string(surround_amplitude)});
        run_checked(synth);
        const auto output = folder / "out.wav";
        ASSERT_NO_FATAL_FAILURE(export_piece(input, "", output));
        const Header header = header_of(output);
        EXPECT_EQ(header.format, extensible);
        EXPECT_EQ(header.mask, c.mask) << std::hex;
        expect_tracks(output, c.order);
    }
}

// Headers whose speakers the program does not name stay as SoX writes them: those of formats
// without a mask, of stereo (here mixed down from the 5.1 source), and of Ambisonic B-format,
// whose channels are no speakers and keep the source's order (Vorbis's: FL FC FR BL BR LFE).
TEST(WavHeaderExportTest, OtherHeadersStayAsSoxWritesThem)
{
    struct Case {
        std::string output;
        std::string options;
        Header header;
        std::vector<std::size_t> order;   // the synthesised track of each channel
    };
    const Case cases[] = {
        {"ulaw.wav", "-e u-law", {7, 0}, tracks_in_order(6)},
        {"float.wav", "-e floating-point -b 32", {3, 0}, tracks_in_order(6)},
        {"stereo.wav", "-c 2 -b 24", {extensible, 3}, {}},
        {"out.amb", "", {extensible, 0}, {0, 2, 1, 4, 5, 3}},
    };
    const auto& sources = surround_sources();
    const SurroundSource& vorbis =
        *std::find_if(sources.begin(), sources.end(), [](const SurroundSource& s) { return s.name == "VorbisOf5_1"; });
    const TempFolder folder;
    const auto input = make_surround_source(vorbis, folder.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const auto output = folder / c.output;
        ASSERT_NO_FATAL_FAILURE(export_piece(input, c.options, output));
        const Header header = header_of(output);
        EXPECT_EQ(header.format, c.header.format);
        // Formats without a mask have other bytes there.
        if (header.format == extensible) {
            EXPECT_EQ(header.mask, c.header.mask) << std::hex;
        }
        if (!c.order.empty())
            expect_tracks(output, c.order);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, WavSpeakersExportTest, ::testing::ValuesIn(surround_sources()),
                         [](const ::testing::TestParamInfo<SurroundSource>& info) { return info.param.name; });

}  // namespace
