#include "ffmpeg_fixtures.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

constexpr int rate = 44100;

// 5 s of silence, then 5 s of a 440 Hz tone at half scale, mono.
void make_silence_then_tone(const std::filesystem::path& out, const std::vector<std::string>& codecs)
{
    std::vector<std::string> arguments = {
        "-f", "lavfi", "-i", "aevalsrc=exprs=if(gte(t\\,5)\\,0.5*sin(2*PI*440*t)\\,0):s=44100:d=10"};
    arguments.insert(arguments.end(), codecs.begin(), codecs.end());
    make_with_ffmpeg(arguments, out);
}

struct SeekCase {
    const char* file;
    std::vector<std::string> codecs;
    bool exact;  // timestamps in samples: the seek gives the very samples of a read from the start
};

TEST(LibavSeekTest, SeekLandsOnTheSampleAskedFor)
{
    const SeekCase cases[] = {
        {"tone.m4a", {"-c:a", "aac"}, true},
        {"tone.mkv", {"-c:a", "libvorbis"}, false},
        {"tone.avi", {"-c:a", "libmp3lame"}, false},
        {"tone.wmv", {"-c:a", "wmav2"}, false},
    };
    TempFolder folder;
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(c.file);
        const auto file = folder / c.file;
        make_silence_then_tone(file, c.codecs);
        const SoxRead whole = read_with_sox(file);
        ASSERT_TRUE(whole.opened);

        // Where the tone begins once decoded (codec delays move it a little past 5 s).
        std::size_t onset = 4 * rate;
        while (onset < whole.samples.size() && std::abs(whole.samples[onset]) < 8000)
            ++onset;
        ASSERT_LT(onset, 5u * rate + rate / 10);

        sox_format_t* opened = sox_open_read(file.c_str(), nullptr, nullptr, nullptr);
        ASSERT_NE(opened, nullptr);
        // Into the tone: the first samples are already loud.
        ASSERT_EQ(sox_seek(opened, onset, SOX_SEEK_SET), SOX_SUCCESS);
        const std::vector<std::int16_t> at_tone = read_samples(opened, rate / 10);
        EXPECT_GT(peak(at_tone, 1, 0, 0, rate / 200), 8000);
        if (c.exact) {
            int largest = 0;
            for (std::size_t i = 0; i < at_tone.size(); ++i)
                largest = std::max(largest, std::abs(at_tone[i] - whole.samples[onset + i]));
            EXPECT_LE(largest, 1);
        }
        // Backwards, just before the tone: 20 ms of silence, then the tone 50 ms in.
        ASSERT_EQ(sox_seek(opened, onset - rate / 20, SOX_SEEK_SET), SOX_SUCCESS);
        const std::vector<std::int16_t> before_tone = read_samples(opened, rate / 10);
        EXPECT_LT(peak(before_tone, 1, 0, 0, rate / 50), 1000);
        EXPECT_GT(peak(before_tone, 1, 0, rate / 20, rate / 200), 8000);
        // Past the end: refused.
        EXPECT_EQ(sox_seek(opened, opened->signal.length + 1, SOX_SEEK_SET), SOX_EOF);
        sox_close(opened);
    }
}

}  // namespace
