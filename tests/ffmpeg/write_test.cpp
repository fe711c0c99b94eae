/*
 * Checks writing through the libav format handler. Stereo tones are written through SoX in uneven
 * pieces; the file is inspected with ffprobe, then read back through SoX, and the tone's frequency
 * and level are measured from the decoded samples. Further tests show that the compression setting
 * moves the AAC bit rate and that odd names stay local files. They also show that failures at
 * open, at the header, on a full disk and at the trailer make the write report failure and leave
 * their reason in the log.
 */
#include "ffmpeg_fixtures.h"

#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <numbers>

namespace {

constexpr int rate = 44100;

// 10 s of stereo: 440 Hz on the left, 660 Hz on the right, at half scale.
std::vector<sox_sample_t> two_tones()
{
    // Interleaved stereo, with index 2i for the left channel and 2i + 1 for the right: 882000
    // samples for 441000 frames.
    std::vector<sox_sample_t> samples(2 * 10 * rate);
    for (std::size_t i = 0; i < samples.size() / 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        // 0x3FFFFFFF is half of SoX's 32-bit full scale, so the decoded 16-bit peak is near 16384,
        // which the rms check relies on.
        samples[2 * i] = static_cast<sox_sample_t>(std::sin(2 * std::numbers::pi * 440 * t) * 0x3FFFFFFF);
        samples[2 * i + 1] = static_cast<sox_sample_t>(std::sin(2 * std::numbers::pi * 660 * t) * 0x3FFFFFFF);
    }
    return samples;
}

// Writes the samples through SoX as the engine's output file does, in uneven pieces. True
// when every write took everything and the close succeeded.
bool write_with_sox(const std::filesystem::path& file, const std::vector<sox_sample_t>& samples,
                    double compression = HUGE_VAL)
{
    sox_signalinfo_t signal{};
    signal.rate = rate;
    signal.channels = 2;
    signal.precision = 16;
    sox_encodinginfo_t encoding{};  // sox_init_encodinginfo leaves the encoding and size as they are
    sox_init_encodinginfo(&encoding);
    // Only the compression comes from the caller; QualityDrivesTheAacBitRate passes 10, 200 and
    // 500.
    encoding.compression = compression;
    sox_format_t* out = sox_open_write(file.c_str(), &signal, &encoding, nullptr, nullptr, nullptr);
    if (!out)
        return false;
    bool written = true;
    // Each piece is piece * 3 % 7001 + 2 samples: 1000, then 3002, then 9006 % 7001 + 2 = 2007,
    // and so on below 7003. Odd sizes such as 2007 split stereo frames across calls. The last
    // piece is cut to what remains.
    for (std::size_t at = 0, piece = 1000; at < samples.size(); at += piece, piece = piece * 3 % 7001 + 2)
        written = sox_write(out, samples.data() + at, std::min(piece, samples.size() - at)) ==
                      std::min(piece, samples.size() - at) &&
                  written;
    // The close runs even after a failed write, and failures that show only when the file is
    // finished come out here.
    return sox_close(out) == SOX_SUCCESS && written;
}

// Rising zero crossings of one channel in one second from the given second on: its frequency.
int frequency(const std::vector<std::int16_t>& samples, int channels, int channel, int second)
{
    // For a pure tone, the number of rising zero crossings in one second equals its frequency in
    // Hz.
    int crossings = 0;
    // The i + 1 bound keeps the paired next sample inside the same second.
    for (std::size_t i = static_cast<std::size_t>(second) * rate;
         i + 1 < static_cast<std::size_t>(second + 1) * rate; ++i)
        crossings += samples[i * channels + channel] < 0 && samples[(i + 1) * channels + channel] >= 0;
    return crossings;
}

// Root mean square of one channel over one second from the given second on.
double rms(const std::vector<std::int16_t>& samples, int channels, int channel, int second)
{
    double sum = 0;
    for (std::size_t i = static_cast<std::size_t>(second) * rate;
         i < static_cast<std::size_t>(second + 1) * rate; ++i)
        sum += std::pow(samples[i * channels + channel], 2);
    // The sum covers rate samples of one channel; a sine of amplitude 16384 gives 16384 / sqrt(2),
    // about 11585.
    return std::sqrt(sum / rate);
}

// While it exists, writes that would make a file larger than the limit fail (EFBIG).
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that writing past the limit fails with EFBIG instead of killing the
    // test process; the previous handler is kept for the destructor.
    explicit FileSizeLimit(rlim_t bytes) : m_handler(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Only the soft limit changes; the hard limit keeps its old value.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit is restored first, while SIGXFSZ is still ignored, and only then the old
        // handler.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_old{};
    void (*m_handler)(int);
};

struct WriteCase {
    const char* file;
    const char* codec;
};

TEST(LibavWriteTest, ContainersGetTheirDefaultCodecAndReadBack)
{
    const WriteCase cases[] = {
        {"out.m4a", "aac"}, {"out.m4b", "aac"},   {"out.mp4", "aac"}, {"out.mkv", "vorbis"},
        {"out.avi", "mp3"}, {"out.wmv", "wmav2"}, {"out.rm", "ac3"},  {"out.mpg", "mp2"},
    };
    const std::vector<sox_sample_t> samples = two_tones();
    TempFolder folder;
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.file);
        const auto file = folder / c.file;
        ASSERT_TRUE(write_with_sox(file, samples));
        const ProbedAudio probed = probe_audio(file);
        // The expected names are ffprobe's codec names for each container's default audio codec.
        EXPECT_EQ(probed.codec, c.codec);
        EXPECT_EQ(probed.rate, rate);
        EXPECT_EQ(probed.channels, 2);
        EXPECT_NEAR(probed.duration, 10.0, 0.1);

        const SoxRead read = read_with_sox(file);
        ASSERT_TRUE(read.opened);
        EXPECT_EQ(read.signal.channels, 2u);
        // Half the sample count is the number of frames, which must be within 0.1 s of the 10 s
        // written.
        EXPECT_NEAR(static_cast<double>(read.samples.size()) / 2, 10.0 * rate, 0.1 * rate);
        // frequency reads second 8, that is, frames 8 * rate up to 9 * rate, so at least nine
        // seconds must have come back.
        ASSERT_GE(read.samples.size(), 2u * 9 * rate);
        EXPECT_NEAR(frequency(read.samples, 2, 0, 8), 440, 2);
        EXPECT_NEAR(frequency(read.samples, 2, 1, 8), 660, 2);
        EXPECT_NEAR(rms(read.samples, 2, 0, 4), 16384 / std::numbers::sqrt2, 1000);
    }
}

TEST(LibavWriteTest, QualityDrivesTheAacBitRate)
{
    const std::vector<sox_sample_t> samples = two_tones();
    TempFolder folder;
    std::vector<double> bit_rates;
    for (const double compression : {10.0, 200.0, 500.0}) {
        const auto file = folder / ("quality" + std::to_string(static_cast<int>(compression)) + ".m4a");
        ASSERT_TRUE(write_with_sox(file, samples, compression));
        const std::string output =
            run_checked({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                         "stream=bit_rate", "-of", "default=nw=1:nk=1", file.string()});
        // ffprobe prints the bare number; strtod turns it into the bit rate, or gives 0 if nothing
        // can be read.
        bit_rates.push_back(std::strtod(output.c_str(), nullptr));
    }
    EXPECT_LT(bit_rates[0], bit_rates[1]);
    EXPECT_LT(bit_rates[1], bit_rates[2]);
    // A compression of 200 must land within 15 % of 192 kbit/s.
    EXPECT_NEAR(bit_rates[1], 192000, 192000 * 0.15);
}

TEST(LibavWriteTest, OutputNamesAreLocalFiles)
{
    TempFolder folder;
    const WorkingFolder working(folder.path());
    // FFmpeg would take this name as its standard output.
    ASSERT_TRUE(write_with_sox("pipe:out.m4a", two_tones()));
    // The file exists under its literal name, colon included.
    EXPECT_EQ(probe_audio(folder / "pipe:out.m4a").codec, "aac");
}

TEST(LibavWriteTest, FailedOpensAndWritesAreReportedAndLeaveNoFile)
{
    TempFolder folder;
    const LogCapture log;
    for (const char* name : {"out.rmvb", "out.ffmpeg"}) {
        const auto file = folder / name;
        // {0, 0} is a single stereo frame of silence; the open fails before it matters.
        EXPECT_FALSE(write_with_sox(file, {0, 0}));
        // A failed open leaves no file behind.
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_NE(
            log.text().find("Encoder: Can't determine format description for file '" + file.string() + "'."),
            std::string::npos);
        // Each failed open is logged exactly once.
        EXPECT_EQ(log.count("libav_startwrite() failed: Can not open " + file.string() + "."), 1u) << log.text();
    }
    const auto nowhere = folder / "missing" / "out.m4a";
    // A folder that does not exist: the open fails with -2, which is ENOENT negated.
    EXPECT_FALSE(write_with_sox(nowhere, {0, 0}));
    EXPECT_NE(log.text().find("Encoder: Can't open output file '" + nowhere.string() +
                              "' to write. Error code is -2."),
              std::string::npos)
        << log.text();

    // A full disk is a failure, never a finished file.
    const auto full = folder / "full.m4a";
    // /dev/full can be opened, but every write to it fails with ENOSPC, which the log shows as
    // -28.
    std::filesystem::create_symlink("/dev/full", full);
    EXPECT_FALSE(write_with_sox(full, two_tones()));
    EXPECT_NE(log.text().find("Encoder: Can't write headers to output file '" + full.string() +
                              "'. Error code is -28."),
              std::string::npos);
    // Room for the header but not for the audio: the failure shows at the end at the latest.
    const auto limited = folder / "limited.m4a";
    {
        // The limit lives only in this block, so later file work in the test is not limited.
        const FileSizeLimit limit(16384);
        EXPECT_FALSE(write_with_sox(limited, two_tones()));
    }
    EXPECT_NE(log.text().find("Encoder: Can't write trailer to output file '" + limited.string() + "'."),
              std::string::npos)
        << log.text();
}

}  // namespace
