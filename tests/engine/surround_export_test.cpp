// Surround sources of known speakers exported to outputs of fewer channels, end to end
// through engine_cli with the options the main view gives: each channel is heard from its own
// side at its level, the LFE nowhere, and nothing clips.
#include "engine_cli_output.h"
#include "surround_sources.h"
#include "support/decoded_audio.h"
#include "support/log_entries.h"
#include "support/process.h"
#include "support/sanitizer_option.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "support/tone_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// The tool runs under the leak checker in the test build: SoX's own leaks are not ours.
const ScopedEnv library_leaks("LSAN_OPTIONS",
                               sanitizer_option("suppressions", CUT_SOURCE_DIR "/tests/engine/lsan_library_leaks.txt"));

struct Output {
    std::string name;
    std::string options;   // before the quoted output path, as the main view writes them
    int channels;
    bool asked;            // the options ask for the channel count; else the engine changes it
};

const Output outputs[] = {
    {"ring.m4r", "-C 200.000000", 2, false},
    {"out.mp3", "-c 2 -C 128.200000", 2, true},
    {"mono.wav", "-c 1", 1, true},
};

class SurroundExportTest : public ::testing::TestWithParam<SurroundSource> {};

TEST_P(SurroundExportTest, EachChannelIsHeardFromItsSideAndTheLfeNowhere)
{
    const SurroundSource& source = GetParam();
    const TempFolder folder;
    const auto input = make_surround_source(source, folder.path());

    for (const Output& output : outputs) {
        SCOPED_TRACE(source.name + " to " + output.name);
        const auto path = folder / output.name;
        const auto log = folder / (output.name + ".log");
        const ProcessResult edit = run_export(input, output.options, path, "trim 0.250000 2.500000", log);
        ASSERT_EQ(last_block(edit.output)["status"], "success") << edit.output;

        // The log still says so when the engine gave the output fewer channels than the source.
        const std::vector<std::string> entries = read_log_entries(log);
        EXPECT_EQ(!output.asked, std::any_of(entries.begin(), entries.end(), [&](const std::string& entry) {
            return entry.find("' is written at ") != std::string::npos &&
                   entry.find(" " + std::to_string(output.channels) + " channels in place of ") != std::string::npos &&
                   entry.find(" " + std::to_string(source.places.size()) + " channels") != std::string::npos;
        }));

        const ProbedAudio probed = probe_audio(path);
        ASSERT_EQ(probed.channels, output.channels);
        const std::vector<std::int16_t> samples = ffmpeg_samples(path);
        const auto peak = std::max_element(samples.begin(), samples.end(),
                                           [](std::int16_t a, std::int16_t b) { return std::abs(a) < std::abs(b); });
        ASSERT_NE(peak, samples.end());
        EXPECT_LT(std::abs(*peak), 32767) << "clipped";

        // From the middle, away from the encoders' start and end.
        const std::size_t frames = samples.size() / static_cast<std::size_t>(output.channels);
        expect_mixed(source, samples, output.channels, frames / 2 - static_cast<std::size_t>(probed.rate) / 4, probed.rate);
    }
}

// Six tracks whose header names no speakers: none of them is taken for an LFE, every one reaches
// the mix by SoX's channel mixing.
TEST(UnknownSpeakersExportTest, EveryTrackIsHeard)
{
    const std::size_t tracks = 6;
    for (const auto& [header, header_name] : unnamed_track_headers) {
        const TempFolder folder;
        const auto input = make_unnamed_tracks(header, folder.path());
        for (const Output& output : outputs) {
            SCOPED_TRACE(std::string(header_name) + " to " + output.name);
            const auto path = folder / output.name;
            const ProcessResult edit = run_export(input, output.options, path, "trim 0.250000 2.500000", folder / "log.txt");
            ASSERT_EQ(last_block(edit.output)["status"], "success") << edit.output;
            const ProbedAudio probed = probe_audio(path);
            ASSERT_EQ(probed.channels, output.channels);
            expect_dealt(ffmpeg_samples(path), output.channels, tracks_in_order(tracks), probed.rate);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, SurroundExportTest, ::testing::ValuesIn(surround_sources()),
                         [](const ::testing::TestParamInfo<SurroundSource>& info) { return info.param.name; });

}  // namespace
