// Every kind of source exported to every output format, end to end through engine_cli with the
// options the main view gives: each output holds the selection at the source's speed and pitch,
// at a rate and channel count that its format and purpose allow, and the log says in one line
// when the engine changed them.
#include "engine_cli_output.h"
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
#include <ostream>

namespace {

// The tool runs under the leak checker in the test build: SoX's own leaks are not ours.
const ScopedEnv library_leaks("LSAN_OPTIONS",
                               sanitizer_option("suppressions", CUT_SOURCE_DIR "/tests/engine/lsan_library_leaks.txt"));

constexpr double tone_hz = 440;
constexpr double selection_seconds = 1.5;
const std::string selection = "trim 0.500000 1.500000";

struct Source {
    std::string name;
    int rate;
    int channels;
    std::vector<std::string> encoding;   // sox's options for the fixture's samples
};

struct Output {
    std::string name;
    std::string options;     // before the quoted output path, as the main view writes them
    int asked_channels;      // what the options ask; 0: the source's
    int most_channels;       // what the output's purpose allows; 0: any
    std::vector<int> rates;  // the rates its format and purpose allow; empty: any
    int frame;               // how far the decoded length may be off, in sample frames
};

void PrintTo(const Source& source, std::ostream* out)
{
    *out << source.name;
}

const std::vector<int> mp3_rates = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
// AAC's rates up to the 48 kHz that a ringtone may have.
const std::vector<int> ringtone_rates = {7350, 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

// One encoder frame; SoX's MP3 writer gives a constant bit rate file no gapless tag, so its
// readers also play the encoder's delay and padding, less than two frames.
const Output outputs[] = {
    {"vbr.mp3", "-c 2 -C -4.200000", 2, 0, mp3_rates, 1152},
    {"cbr.mp3", "-c 2 -C 128.200000", 2, 0, mp3_rates, 2 * 1152},
    {"out.ogg", "-c 2 -C 5.000000", 2, 0, {}, 2048},
    {"out.wav", "", 0, 0, {}, 1},
    {"ring.m4r", "-C 200.000000", 0, 2, ringtone_rates, 1024},
};

class ExportSignalTest : public ::testing::TestWithParam<Source> {};

TEST_P(ExportSignalTest, EveryOutputHoldsTheSelectionAtItsPitchInAnAllowedSignal)
{
    const Source& source = GetParam();
    const TempFolder folder;
    const auto input = folder / "in.wav";
    std::vector<std::string> make{"sox", "-D", "-n", "-r", std::to_string(source.rate), "-c",
                                  std::to_string(source.channels)};
    make.insert(make.end(), source.encoding.begin(), source.encoding.end());
    make.insert(make.end(), {input.string(), "synth", "3", "sine", std::to_string(tone_hz), "vol", "0.5"});
    run_checked(make);

    for (const Output& output : outputs) {
        SCOPED_TRACE(source.name + " to " + output.name);
        const auto path = folder / output.name;
        const auto log = folder / (output.name + ".log");
        const ProcessResult edit = run_export(input, output.options, path, selection, log);
        ASSERT_EQ(last_block(edit.output)["status"], "success") << edit.output;

        const ProbedAudio probed = probe_audio(path);
        const int asked_channels = output.asked_channels ? output.asked_channels : source.channels;
        const int channels = output.most_channels ? std::min(asked_channels, output.most_channels) : asked_channels;
        EXPECT_EQ(probed.channels, channels);
        const bool source_rate_allowed = output.rates.empty() ||
                                         std::find(output.rates.begin(), output.rates.end(), source.rate) != output.rates.end();
        if (source_rate_allowed)
            EXPECT_EQ(probed.rate, source.rate);
        else
            EXPECT_NE(std::find(output.rates.begin(), output.rates.end(), probed.rate), output.rates.end()) << probed.rate;

        ASSERT_GT(probed.channels, 0);
        ASSERT_GT(probed.rate, 0);
        const std::vector<std::int16_t> samples = ffmpeg_samples(path);
        const double seconds = static_cast<double>(samples.size() / probed.channels) / probed.rate;
        EXPECT_NEAR(seconds, selection_seconds, static_cast<double>(output.frame) / probed.rate);
        EXPECT_NEAR(tone_frequency(samples, probed.channels, probed.rate), tone_hz, tone_hz / 100);

        // One line when the engine changed what was asked for the output, none otherwise.
        std::vector<std::string> changes;
        for (const std::string& entry : read_log_entries(log)) {
            if (entry.find("' is written at ") != std::string::npos)
                changes.push_back(entry);
        }
        if (probed.rate != source.rate || probed.channels != asked_channels) {
            ASSERT_EQ(changes.size(), 1u);
            EXPECT_NE(changes[0].find(" at " + std::to_string(probed.rate) + "Hz " + std::to_string(probed.channels) +
                                      " channels in place of " + std::to_string(source.rate) + "Hz " +
                                      std::to_string(asked_channels) + " channels"),
                      std::string::npos)
                << changes[0];
        } else {
            EXPECT_TRUE(changes.empty()) << changes.front();
        }
    }
}

const Source sources[] = {
    {"8kHzMono", 8000, 1, {"-b", "16"}},
    {"22kHzStereo", 22050, 2, {"-b", "16"}},
    {"44kHzStereo", 44100, 2, {"-b", "16"}},
    {"88kHzStereo", 88200, 2, {"-b", "24"}},
    {"96kHz6Channels", 96000, 6, {"-b", "24"}},
    {"192kHzStereo", 192000, 2, {"-b", "24"}},
    {"48kHzFloat", 48000, 2, {"-e", "floating-point", "-b", "32"}},
};

INSTANTIATE_TEST_SUITE_P(Sources, ExportSignalTest, ::testing::ValuesIn(sources),
                         [](const ::testing::TestParamInfo<Source>& info) { return info.param.name; });

}  // namespace
