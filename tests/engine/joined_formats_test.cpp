// Files whose parts differ in rate or channel count (the links of a chained Ogg Vorbis file, MP3
// files joined end to end) are read as their first part, up to where the format first changes:
// analysis, export and play agree on that length, and nothing of a later part comes out at the
// first part's rate or channel count. Parts of one format are all read.
#include "engine/io/input_file.h"
#include "engine/io/mp3_frames.h"

#include "audio_test_files.h"
#include "engine_cli_output.h"
#include "support/decoded_audio.h"
#include "support/id3_tag.h"
#include "support/process.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "support/tone_level.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The tool runs under the leak checker in the test build: SoX's own leaks are not ours.
const ScopedEnv library_leaks("LSAN_OPTIONS", "suppressions=" CUT_SOURCE_DIR "/tests/engine/lsan_library_leaks.txt");

constexpr double tone_hz = 1000;

struct Part {
    int rate;
    int channels;
};

struct JoinedFile {
    const char* label;
    const char* extension;
    Part first;
    Part second;
    double seconds;   // what is read: the first part's 2 s, or all 4 s when the parts share a format
    double slack;     // how much more an encoder's delay and padding may add
};

// Two MP3 frames of the encoder's delay and padding.
constexpr double mp3_slack = 2 * 1152 / 44100.0;

const JoinedFile joined_files[] = {
    {"Ogg links of 44.1 then 48 kHz", "ogg", {44100, 1}, {48000, 1}, 2, 0},
    {"Ogg links of mono then stereo", "ogg", {44100, 1}, {44100, 2}, 2, 0},
    {"Ogg links of 8 kHz mono then 192 kHz stereo", "ogg", {8000, 1}, {192000, 2}, 2, 0},
    {"Ogg links of stereo then 5.1", "ogg", {44100, 2}, {44100, 6}, 2, 0},
    {"Ogg links of one format", "ogg", {44100, 1}, {44100, 1}, 4, 0},
    {"MP3 parts of 44.1 then 48 kHz", "mp3", {44100, 1}, {48000, 1}, 2, mp3_slack},
    {"MP3 parts of mono then stereo", "mp3", {44100, 1}, {44100, 2}, 2, mp3_slack},
};

// Two seconds of the tone in each part, each part written alone by sox, then joined end to end.
std::filesystem::path make_joined(const TempFolder& folder, const JoinedFile& file)
{
    std::string bytes;
    for (const Part& part : {file.first, file.second}) {
        const auto path = folder / ("part." + std::string(file.extension));
        run_checked({"sox", "-D", "-n", "-r", std::to_string(part.rate), "-c", std::to_string(part.channels),
                     path.string(), "synth", "2", "sine", std::to_string(tone_hz), "vol", "0.5"});
        bytes += read_file(path);
    }
    const auto joined = folder / ("joined." + std::string(file.extension));
    write_file(joined, bytes);
    return joined;
}

// A decoded output holds the first part's signal, the tone at its pitch, for that long.
void expect_first_part(const std::filesystem::path& output, const Part& first, double seconds)
{
    const ProbedAudio probed = probe_audio(output);
    EXPECT_EQ(probed.rate, first.rate);
    EXPECT_EQ(probed.channels, first.channels);
    ASSERT_GT(probed.channels, 0);
    const std::vector<std::int16_t> samples = ffmpeg_samples(output);
    const double frames = static_cast<double>(samples.size() / static_cast<std::size_t>(probed.channels));
    EXPECT_NEAR(frames / first.rate, seconds, 0.5 / first.rate);
    EXPECT_NEAR(tone_frequency(samples, probed.channels, first.rate), tone_hz, tone_hz / 100);
}

TEST(JoinedFormatsTest, AnalysisExportAndPlayReadTheFirstFormatToItsEnd)
{
    for (const JoinedFile& file : joined_files) {
        SCOPED_TRACE(file.label);
        const TempFolder folder;
        const std::string input = "\"" + make_joined(folder, file).string() + "\"";
        const auto exported = folder / "out.wav";
        // Play from a second on, which seeks the reader, into a file.
        const auto played = folder / "played.wav";
        const ScopedEnv driver("AUDIODRIVER", "wav");
        const ScopedEnv device("AUDIODEV", played.string());
        const ProcessResult run = run_process({engine_cli(), "analyze " + input + " 0 0 100",
                                               "edit " + input + " \"" + exported.string() + "\"",
                                               "play " + input + " trim 1"});
        const auto steps = blocks(run.output);
        ASSERT_EQ(steps.size(), 3u) << run.output;
        for (const auto& step : steps)
            ASSERT_EQ(step.at("status"), "success") << step.at("command");

        const double duration = std::stod(steps[0].at("duration"));
        EXPECT_GE(duration, file.seconds - 1e-6);
        EXPECT_LE(duration, file.seconds + file.slack);
        expect_first_part(exported, file.first, duration);
        expect_first_part(played, file.first, duration - 1);
    }
}

// A seek after reading opens the file anew: its end stays where the format changes.
TEST(JoinedFormatsTest, ASeekAfterReadingKeepsTheEndAtTheChange)
{
    const IgnoreLibraryLeaks ogg_reader_leaks;
    // The Ogg file of 8 kHz mono then 192 kHz stereo, the MP3 file of mono then stereo.
    for (const JoinedFile& file : {joined_files[2], joined_files[6]}) {
        SCOPED_TRACE(file.label);
        const TempFolder folder;
        InputFile input(make_task({{make_joined(folder, file).string()}, {"out.wav"}})->files.front());
        const auto rate = static_cast<std::size_t>(file.first.rate);
        const auto channels = static_cast<std::size_t>(file.first.channels);
        const std::uint64_t length = input.signal()->length;
        EXPECT_NEAR(static_cast<double>(length) / static_cast<double>(rate * channels), file.seconds, file.slack + 1e-6);

        std::vector<sox_sample_t> buffer(rate * channels / 2);
        ASSERT_EQ(input.read(buffer.data(), buffer.size()), buffer.size());
        ASSERT_TRUE(input.seek(rate * channels));
        std::vector<std::int16_t> rest;
        while (const std::size_t n = input.read(buffer.data(), buffer.size())) {
            for (std::size_t i = 0; i < n; ++i)
                rest.push_back(static_cast<std::int16_t>(buffer[i] >> 16));
        }
        EXPECT_EQ(rest.size(), length - rate * channels);
        EXPECT_NEAR(tone_frequency(rest, file.first.channels, file.first.rate), tone_hz, tone_hz / 100);
    }
}

// The end of an MP3 file's first part is where SoX's reader stops decoding it: tags are no
// frames, and a frame whose data lies in frames before the part is not decoded. The reference is
// the part with one frame more read alone, since SoX's reader leaves a file's last frame out.
TEST(JoinedFormatsTest, AnMp3PartEndsWhereItsReaderStopsDecodingIt)
{
    const TempFolder folder;
    // At 48 kHz and 64 kbit/s every frame has 192 bytes.
    constexpr std::size_t frame_bytes = 192;
    const auto stream = folder / "stream.mp3";
    run_checked({"sox", "-D", "-n", "-r", "48000", "-c", "1", "-C", "64", stream.string(), "synth", "3", "sine", "500"});
    const std::string frames = read_file(stream);
    ASSERT_EQ(frames.size() % frame_bytes, 0u);
    const auto next = folder / "next.mp3";
    run_checked({"sox", "-D", "-n", "-r", "44100", "-c", "2", next.string(), "synth", "1", "sine", "2000"});
    const std::string id3v1 = "TAG" + std::string(125, '\0');

    struct Case {
        const char* label;
        std::size_t dropped_frames;   // cut from the stream's start
        std::string before, after;    // the first part's tags
    };
    const Case cases[] = {
        {"whole frames", 0, "", ""},
        {"a first frame whose data lay before the cut", 1, "", ""},
        {"two frames whose data lay before the cut", 4, "", ""},
        {"tags before and after the part", 0, id3_tag(1000), id3v1 + id3_tag(300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string part = frames.substr(c.dropped_frames * frame_bytes, frames.size() - (c.dropped_frames + 1) * frame_bytes);
        const auto reference = folder / "reference.mp3";
        write_file(reference, frames.substr(c.dropped_frames * frame_bytes));
        const auto joined = folder / "joined.mp3";
        write_file(joined, c.before + part + c.after + read_file(next));

        const int descriptor = open(joined.c_str(), O_RDONLY);
        ASSERT_GE(descriptor, 0);
        EXPECT_EQ(mp3_frames_before_change(descriptor, 48000, 1), read_all_samples(reference).size());
        EXPECT_EQ(mp3_frames_before_change(descriptor, 44100, 2), std::nullopt) << "not its first format";
        close(descriptor);
    }
}

}  // namespace
