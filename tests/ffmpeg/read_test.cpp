/*
 * Checks reads through the libav format handler against the ffmpeg and ffprobe tools. Each test
 * makes a file with the ffmpeg command-line tool in a temporary folder and opens it through SoX
 * with read_with_sox. It then compares the signal's rate, channels and length with ffprobe's
 * report, and the samples with what ffmpeg itself decodes. The cases cover many containers, a
 * truncated file, a file with no stored duration, unusual file names, and files that must fail
 * while leaving their reasons in the log.
 */
#include "ffmpeg_fixtures.h"

#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>

namespace {

// One codec frame: the most that lengths may differ from ffprobe's durations.
constexpr double frame_tolerance = 1152;

// One container to make and read back: the file name, whose extension picks the container; the
// ffmpeg codec options; and whether a video stream is made alongside the audio.
struct ReadCase {
    const char* file;
    std::vector<std::string> codecs;
    bool video;
};

TEST(LibavReadTest, ContainersMatchFfprobeAndFfmpegsSamples)
{
    const ReadCase cases[] = {
        {"tone.m4a", {"-c:a", "aac"}, false},
        {"movie.mp4", {"-c:a", "aac", "-c:v", "mpeg4"}, true},
        {"movie.avi", {"-c:a", "libmp3lame", "-c:v", "mpeg4"}, true},
        {"movie.wmv", {"-c:a", "wmav2", "-c:v", "wmv2"}, true},
        {"movie.rm", {"-c:a", "ac3", "-c:v", "rv10"}, true},
        {"movie.mpg", {"-c:a", "mp2", "-c:v", "mpeg1video"}, true},
        {"movie.mkv", {"-c:a", "libvorbis", "-c:v", "mpeg4"}, true},
    };
    TempFolder folder;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.file);
        const auto file = folder / c.file;
        make_tone(file, c.codecs, c.video);
        const ProbedAudio probed = probe_audio(file);
        const SoxRead read = read_with_sox(file);
        ASSERT_TRUE(read.opened);
        EXPECT_EQ(read.signal.rate, probed.rate);
        EXPECT_EQ(static_cast<int>(read.signal.channels), probed.channels);
        EXPECT_EQ(read.signal.precision, 16u);
        // SoX's length counts samples over all channels, so it is divided by the channel count
        // before it is compared with ffprobe's seconds times the rate; for example, a stereo
        // length of 264600 is 132300 frames, 3 s at 44100 Hz.
        const double frames = static_cast<double>(read.signal.length) / read.signal.channels;
        EXPECT_NEAR(frames, probed.duration * probed.rate, frame_tolerance);
        // The handler must deliver exactly the announced number of samples, no more and no fewer.
        EXPECT_EQ(read.samples.size(), read.signal.length);

        const std::vector<std::int16_t> expected = ffmpeg_samples(file);
        // Only the samples that both decoders produced are compared one by one; any samples the
        // handler gives beyond them are checked below as padding.
        const std::size_t common = std::min(expected.size(), read.samples.size());
        std::size_t worst = 0;
        int largest = 0;
        // Keeps the largest absolute difference and the first index where it occurs, so that a
        // failure names the sample; at most 1 is accepted.
        for (std::size_t i = 0; i < common; ++i) {
            const int difference = std::abs(expected[i] - read.samples[i]);
            if (difference > largest) {
                largest = difference;
                worst = i;
            }
        }
        EXPECT_LE(largest, 1) << "at sample " << worst << " of " << common;
        EXPECT_GT(peak(read.samples, 1, 0, 0, common), 3000);  // the tone is there
        // Beyond what the file decodes to, the announced length is filled with silence.
        if (read.samples.size() > common) {
            EXPECT_EQ(peak(read.samples, 1, 0, common, read.samples.size() - common), 0);
        }
    }
}

TEST(LibavReadTest, TruncatedFileIsPaddedToItsAnnouncedLengthAndEnds)
{
    TempFolder folder;
    const auto whole = folder / "whole.m4a";
    // +faststart puts the index at the front of the file, so the first half of the bytes still
    // announces the whole length while the audio data behind it is cut off.
    make_tone(whole, {"-c:a", "aac", "-movflags", "+faststart"}, false);
    const std::string bytes = read_file(whole);
    const auto cut = folder / "cut.m4a";
    write_file(cut, bytes.substr(0, bytes.size() / 2));

    const SoxRead full = read_with_sox(whole);
    const SoxRead read = read_with_sox(cut);
    ASSERT_TRUE(read.opened);
    // The cut file keeps the whole file's announced length: the handler pads it rather than
    // shortening the signal.
    EXPECT_EQ(read.signal.length, full.signal.length);
    ASSERT_EQ(read.samples.size(), read.signal.length);
    // Sound in the first half, silence at the end.
    EXPECT_GT(peak(read.samples, 1, 0, 0, 44100), 3000);
    // The last 22050 samples, passed to peak as one channel, must all be zero, because they lie
    // past the audio that survived the cut.
    EXPECT_EQ(peak(read.samples, 1, 0, read.samples.size() - 22050, 22050), 0);
}

TEST(LibavReadTest, UnknownLengthReadsWhatDecodesAndEnds)
{
    TempFolder folder;
    // Written to a pipe, a Matroska file has no duration anywhere.
    const auto file = folder / "streamed.mkv";
    // Output to "-" goes to standard output, which run_checked returns as the file's bytes; this
    // file is the one that has no duration.
    write_file(file, run_checked({"ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                                  "sine=frequency=440:sample_rate=44100:duration=3", "-c:a", "libvorbis",
                                  "-f", "matroska", "-"}));
    const SoxRead read = read_with_sox(file);
    ASSERT_TRUE(read.opened);
    // A length of 0 stands for an unknown length; the read then runs until the decoder has nothing
    // left, and the count must equal ffmpeg's own decode.
    EXPECT_EQ(read.signal.length, 0u);
    const std::vector<std::int16_t> expected = ffmpeg_samples(file);
    ASSERT_EQ(read.samples.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_LE(std::abs(expected[i] - read.samples[i]), 1) << i;
}

TEST(LibavReadTest, NamesAreLocalFilesWhateverTheyLookLike)
{
    TempFolder folder;
    make_tone(folder / "tone.m4a", {"-c:a", "aac"}, false);
    const SoxRead original = read_with_sox(folder / "tone.m4a");
    ASSERT_TRUE(original.opened);
    // For this scope the temporary folder is the working directory, so the bare names below
    // resolve inside it.
    const WorkingFolder working(folder.path());
    // FFmpeg would take the first as its standard input, the others are just unusual.
    for (const std::string name :
         {"pipe:tone.m4a", "t\xc3\xb4ne \xe2\x99\xaa.m4a", "\xff\xfe.m4a", "a,b;c'd.m4a"}) {
        // Every name is a copy of the same file, so every read must match the original sample for
        // sample.
        std::filesystem::copy_file("tone.m4a", name);
        const SoxRead read = read_with_sox(name);
        EXPECT_TRUE(read.opened) << name;
        EXPECT_EQ(read.samples, original.samples) << name;
    }
}

TEST(LibavReadTest, FilesWithoutUsableAudioFailCleanlyWithTheirLogLines)
{
    TempFolder folder;
    // A video-only file with nothing to decode as audio, which the handler must refuse to open.
    const auto no_audio = folder / "silent-movie.mkv";
    make_with_ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=3", "-c:v", "mpeg4"},
                     no_audio);

    // Two audio tracks; the first one's codec is renamed to one that FFmpeg does not know.
    const auto unknown_first = folder / "unknown-first.mkv";
    make_with_ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3", "-f", "lavfi",
                      "-i", "sine=frequency=660:sample_rate=44100:duration=3", "-map", "0", "-map", "1",
                      "-c:a:0", "flac", "-c:a:1", "libvorbis"},
                     unknown_first);
    std::string bytes = read_file(unknown_first);
    const auto codec_name = bytes.find("A_FLAC");
    ASSERT_NE(codec_name, std::string::npos);
    // The replacement code has the same six bytes, so no size or offset recorded in the file
    // moves.
    bytes.replace(codec_name, 6, "A_FLAX");
    write_file(unknown_first, bytes);

    const auto random = folder / "random.m4a";
    // A fixed seed gives the same 4096 bytes of noise on every run.
    std::mt19937 generator(7);
    std::string noise(4096, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(generator());
    write_file(random, noise);

    const LogCapture log;
    EXPECT_FALSE(read_with_sox(no_audio).opened);
    EXPECT_FALSE(read_with_sox(random).opened);
    // The first audio track cannot be decoded, yet the file still opens, and its length must agree
    // with ffprobe's duration at 44100 Hz.
    const SoxRead second_track = read_with_sox(unknown_first);
    ASSERT_TRUE(second_track.opened);
    EXPECT_NEAR(static_cast<double>(second_track.signal.length), probe_audio(unknown_first).duration * 44100,
                frame_tolerance);

    const std::string text = log.text();
    EXPECT_NE(text.find("Decoder::OpenFile() failed for file " + random.string()), std::string::npos) << text;
    // The undecodable first stream is logged with index 0 and no codec.
    EXPECT_NE(text.find("Decoder::FindDecoder() failed. Index[0], Codec[0 - none]"), std::string::npos)
        << text;
    // SoX hears only a failure code; the handler logs the reason once for each failed open.
    for (const auto& file : {no_audio, random})
        EXPECT_EQ(log.count("libav_startread() failed: Can not open " + file.string() + "."), 1u) << text;
}

}  // namespace
