/*
 * Checks the libav bridge's numeric rules against fixed tables: how a compression value becomes an
 * encoder quality, which bit rate a quality gives per codec, how SoX's 32-bit samples round and
 * clip to 16 bits, and how a SampleBuffer grows when resized.
 */
#include "engine/ffmpeg/libav_encode_settings.h"
#include "engine/ffmpeg/libav_sample_convert.h"
#include "engine/io/sample_buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(LibavSettingsTest, QualityComesFromTheCompressionWithinItsRange)
{
    // Finite values inside the range are truncated (200.9 gives 200) and clamped above at 500,
    // while negatives, infinities, NaN and values beyond an int's range (3e9) all give the minimum
    // of 10.
    const std::pair<double, int> cases[] = {
        {0.5, 10}, {100, 100},     {200.9, 200},    {1000, 500},
        {-5, 10},  {HUGE_VAL, 10}, {-HUGE_VAL, 10}, {std::numeric_limits<double>::quiet_NaN(), 10},
        {3e9, 10}, {-3e9, 10},
    };
    for (const auto& [compression, quality] : cases)
        EXPECT_EQ(quality_from_compression(compression), quality) << compression;
}

TEST(LibavSettingsTest, BitRateRisesWithQualityAndSnapsForLayerTwo)
{
    struct Case {
        int quality, channels, rate;
        AVCodecID codec;
        std::int64_t bit_rate;
    };
    // AAC scales with the channel count (quality 200 gives 96000 for mono, 192000 for stereo),
    // while MP2 snaps to a listed rate whose top depends on the sample rate: quality 500 gives
    // 384000 at 48000 Hz but 160000 at 22050 Hz.
    const Case cases[] = {
        {10, 2, 44100, AV_CODEC_ID_AAC, 64000},    {200, 2, 44100, AV_CODEC_ID_AAC, 192000},
        {500, 2, 44100, AV_CODEC_ID_AAC, 394104},  {200, 1, 44100, AV_CODEC_ID_AAC, 96000},
        {1000, 1, 44100, AV_CODEC_ID_AAC, 197052}, {200, 2, 44100, AV_CODEC_ID_MP2, 192000},
        {500, 2, 48000, AV_CODEC_ID_MP2, 384000},  {80, 2, 44100, AV_CODEC_ID_MP2, 112000},
        {10, 1, 22050, AV_CODEC_ID_MP2, 32000},    {500, 2, 22050, AV_CODEC_ID_MP2, 160000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bit_rate_for_quality(c.quality, c.channels, c.rate, c.codec), c.bit_rate) << c.quality;
    // Guards every step from 10 to 500, so no two neighbouring qualities share an AAC rate.
    for (int quality = 11; quality <= 500; ++quality)
        EXPECT_GT(bit_rate_for_quality(quality, 2, 44100, AV_CODEC_ID_AAC),
                  bit_rate_for_quality(quality - 1, 2, 44100, AV_CODEC_ID_AAC));
}

TEST(LibavSettingsTest, SamplesBecome16BitAsSoxConvertsThem)
{
    struct Case {
        sox_sample_t sample;
        std::int16_t value;
        std::uint64_t clips;
    };
    // The expected values follow adding 32768 and keeping the upper 16 bits: 32768 gives 1, -32769
    // gives -1, and 2147450880 (0x7FFF8000) is the first sample whose sum would pass the top and
    // so counts one clip.
    const Case cases[] = {
        {2147483647, 32767, 1}, {2147450880, 32767, 1}, {2147450879, 32767, 0}, {32768, 1, 0},
        {32767, 0, 0},          {-32768, 0, 0},         {-32769, -1, 0},        {-2147483647 - 1, -32768, 0},
    };
    for (const Case& c : cases) {
        std::uint64_t clips = 0;
        EXPECT_EQ(sox_to_s16(c.sample, clips), c.value) << c.sample;
        EXPECT_EQ(clips, c.clips) << c.sample;
    }
}

TEST(SampleBufferTest, GrowsToTwiceOrWhatIsAskedAndZeroesWhatIsInUse)
{
    // 19200 is the capacity a new buffer starts with; a request just past it doubles to 38400, and
    // one past twice that, such as 100000, is taken as asked.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {100, 19200}, {19200, 19200}, {19201, 38400}, {100000, 100000}};
    for (const auto& [asked, capacity] : cases) {
        SampleBuffer buffer;
        // Filling with a non-zero byte first shows that resize itself zeroes the samples in use.
        std::fill_n(buffer.data, buffer.capacity, 0xAB);
        buffer.resize(asked);
        EXPECT_EQ(buffer.capacity, capacity) << asked;
        EXPECT_EQ(buffer.size, asked);
        EXPECT_EQ(std::count(buffer.data, buffer.data + asked, 0), static_cast<std::ptrdiff_t>(asked));
    }
    SampleBuffer buffer;
    buffer.resize(0);
    EXPECT_EQ(buffer.size, 0u);
    EXPECT_EQ(buffer.capacity, 19200u);
}

}  // namespace
