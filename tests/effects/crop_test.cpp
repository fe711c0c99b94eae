/*
 * Tests the crop effect in two ways. A table of cases runs crop through an in-memory chain and
 * checks the failure message, whether the effect stayed in the chain, and the output's size, first
 * sample and announced length. CropFlow calls the effect's own start and flow to check frame
 * alignment and the skip count. Input samples are numbered from 0, so the first output sample
 * tells which frame the kept stretch starts at.
 */
#include "engine/sox_effects/crop.h"

#include "memory_chain.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

// At 1000 frames a second, a position in seconds is a thousandth of its frame number; 70 s is
// 70000 frames.
constexpr double rate = 1000;
constexpr sox_uint64_t seconds = 70;

std::vector<sox_sample_t> numbered_samples(size_t count)
{
    std::vector<sox_sample_t> samples(count);
    std::iota(samples.begin(), samples.end(), 0);
    return samples;
}

TEST(CropTest, KeepsTheStretchBetweenTwoPositions)
{
    constexpr sox_uint64_t frames = seconds * 1000;
    const char* const usage = "usage: [-]before [[+|-]from]\n";
    enum Outcome { kept, removed, failed };
    // Worked cases: "-10" keeps the last 10 s, from frame 60000 for 10000 frames; "10" "-5" runs
    // from 10 s to 5 s before the end, 65000 - 10000 = 55000 frames; "1:00.5" starts at 60500;
    // "100s" counts samples, so it starts at frame 100. "removed" means the options were accepted
    // but the effect left itself out of the chain, so the whole input passes.
    const struct {
        std::vector<std::string> arguments;
        unsigned channels;
        sox_uint64_t announced;  // length announced by the input, in frames; 0 or ~0 unknown
        sox_uint64_t delivered;  // frames the input really holds
        Outcome outcome;
        sox_uint64_t first_frame;
        sox_uint64_t kept_frames;
        const char* failure;
    } cases[] = {
        {{}, 2, frames, frames, kept, 0, frames, ""},
        {{"-10"}, 2, frames, frames, kept, 60000, 10000, ""},
        {{"10", "20"}, 2, frames, frames, kept, 10000, 10000, ""},
        {{"10", "+5"}, 2, frames, frames, kept, 10000, 5000, ""},
        {{"10", "-5"}, 2, frames, frames, kept, 10000, 55000, ""},
        {{"5", "5"}, 2, frames, frames, kept, 0, 0, ""},
        {{"1:00.5"}, 2, frames, frames, kept, 60500, 9500, ""},
        {{"100s"}, 2, frames, frames, kept, 100, 69900, ""},
        {{"10", "20"}, 3, frames, frames, kept, 10000, 10000, ""},
        {{"10", "20"}, 5, frames, frames, kept, 10000, 10000, ""},
        {{"10", "20"}, 6, frames, frames, kept, 10000, 10000, ""},
        {{"-10"}, 6, frames, frames, kept, 60000, 10000, ""},
        {{"10", "20"}, 2, SOX_UNKNOWN_LEN, frames, kept, 10000, 10000, ""},
        {{"10", "+5"}, 2, 0, frames, kept, 10000, 5000, ""},
        {{"10"}, 2, SOX_UNKNOWN_LEN, frames, kept, 10000, 60000, ""},
        // An input that ends early: what was passed stands.
        {{"10", "20"}, 2, frames, 15000, kept, 10000, 5000, ""},
        {{"0", "-0"}, 2, frames, frames, removed, 0, frames, ""},
        {{"-10"}, 2, SOX_UNKNOWN_LEN, frames, failed, 0, 0, "cannot crop from end: audio length is not known"},
        {{"-10"}, 2, 0, frames, failed, 0, 0, "cannot crop from end: audio length is not known"},
        {{"-71"}, 2, frames, frames, failed, 0, 0, "cannot crop that much from end: audio is too short"},
        {{"20", "10"}, 2, frames, frames, failed, 0, 0, "start position must be less than stop position"},
        {{"0", "100"}, 2, frames, frames, failed, 0, 0, "audio is too short"},
        {{"71"}, 2, frames, frames, failed, 0, 0, "audio is too short"},
        {{"1", "2", "3"}, 2, frames, frames, failed, 0, 0, usage},
        {{"+5"}, 2, frames, frames, failed, 0, 0, usage},
        {{"--5"}, 2, frames, frames, failed, 0, 0, usage},
        {{"10", "++5"}, 2, frames, frames, failed, 0, 0, usage},
        {{""}, 2, frames, frames, failed, 0, 0, usage},
        {{"-"}, 2, frames, frames, failed, 0, 0, usage},
        {{"5", "abc"}, 2, frames, frames, failed, 0, 0, usage},
    };
    for (const auto& c : cases) {
        std::string label = "crop";
        for (const std::string& argument : c.arguments)
            label += " '" + argument + "'";
        SCOPED_TRACE(label + " channels " + std::to_string(c.channels) + " length " + std::to_string(c.announced));

        // The table gives lengths in frames and the signal wants samples, so 70000 frames in 2
        // channels become 140000. 0 and SOX_UNKNOWN_LEN are markers and pass unchanged.
        const sox_uint64_t announced = c.announced == 0 || c.announced == SOX_UNKNOWN_LEN
                                           ? c.announced
                                           : c.announced * c.channels;
        const EffectRun run = run_effect("crop", c.arguments, make_signal(rate, c.channels, announced),
                                         numbered_samples(c.delivered * c.channels));
        const std::string failure = run.failures.empty() ? "" : run.failures.front();
        // Only the start of the message is compared, so a longer message still matches.
        EXPECT_EQ(failure.substr(0, std::string(c.failure).size()), c.failure);
        if (c.failure[0] != '\0') {
            EXPECT_FALSE(run.added);
            continue;
        }
        ASSERT_TRUE(run.added);
        EXPECT_EQ(run.in_chain, c.outcome == kept);
        ASSERT_EQ(run.output.size(), c.kept_frames * c.channels);
        if (!run.output.empty()) {
            // Frame k begins with sample k × channels, so in 6 channels frame 10000 starts with
            // sample 60000.
            EXPECT_EQ(run.output.front(), static_cast<sox_sample_t>(c.first_frame * c.channels));
        }
        // An unknown length must pass through unchanged. A known one is only checked when the
        // input really delivered all it announced.
        if (announced == 0 || announced == SOX_UNKNOWN_LEN) {
            EXPECT_EQ(run.output_length, announced);
        } else if (c.delivered == frames) {
            EXPECT_EQ(run.output_length, c.kept_frames * c.channels);
        }
    }
}

// Drives the effect's own callbacks: the start and flow that a chain would call.
class CropFlow {
public:
    // The arguments are taken by value so that argv can point into strings that live as long as
    // the constructor.
    CropFlow(std::vector<std::string> arguments, unsigned channels, sox_uint64_t length)
        : m_effect(sox_create_effect(crop_effect_fn()))
    {
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        m_options = sox_effect_options(m_effect, static_cast<int>(argv.size()), argv.data());
        m_effect->in_signal = make_signal(rate, channels, length);
        // Crop keeps the format, so the output signal equals the input.
        m_effect->out_signal = m_effect->in_signal;
    }
    ~CropFlow()
    {
        // The effect never joins a chain, so it is killed and its private area and struct are
        // freed here.
        m_effect->handler.kill(m_effect);
        std::free(m_effect->priv);
        std::free(m_effect);
    }
    sox_effect_t* effect() { return m_effect; }
    int start() { return m_options == SOX_SUCCESS ? m_effect->handler.start(m_effect) : m_options; }
    // Returns the flow's result with the samples consumed and produced.
    int flow(size_t& isamp, size_t& osamp)
    {
        // Sample values do not matter here, only the counts consumed and produced.
        const std::vector<sox_sample_t> input(isamp, 7);
        std::vector<sox_sample_t> output(osamp);
        return m_effect->handler.flow(m_effect, input.data(), output.data(), &isamp, &osamp);
    }

private:
    sox_effect_t* m_effect;
    int m_options;
};

TEST(CropTest, HandsOnWholeFramesOnly)
{
    // 6 channels, 1 s skipped, 3 s kept; the chain may offer room for part of a frame.
    CropFlow crop({"1", "+3"}, 6, 6 * 5000);
    ASSERT_EQ(crop.start(), SOX_SUCCESS);
    // The first second, 6000 samples, is all skipped: all of it is consumed and none of it is
    // produced.
    size_t isamp = 6 * 1000;
    size_t osamp = 8192;
    EXPECT_EQ(crop.flow(isamp, osamp), SOX_SUCCESS);
    EXPECT_EQ(isamp, 6000u);
    EXPECT_EQ(osamp, 0u);
    isamp = 6 * 2000;
    // 8192 - 30 = 8162 samples of room is 1360 whole frames plus 2 samples, so a partial frame
    // must not be produced.
    osamp = 8192 - 6 * 5;
    EXPECT_EQ(crop.flow(isamp, osamp), SOX_SUCCESS);
    EXPECT_EQ(osamp % 6, 0u);
    EXPECT_EQ(isamp, osamp);
}

TEST(CropTest, SkipCountCanBeClearedAfterASeek)
{
    CropFlow crop({"2", "+1"}, 2, 2 * 5000);
    ASSERT_EQ(crop.start(), SOX_SUCCESS);
    // 2 s × 1000 frames × 2 channels = 4000 samples to skip.
    EXPECT_EQ(crop_skip_count(crop.effect()), 4000u);

    // The source already stands at the first position: everything that comes is kept.
    crop_clear_skip_count(crop.effect());
    size_t isamp = 3000;
    size_t osamp = 3000;
    // After clearing, only the 1 s stretch of 2000 samples is kept. Of the 3000 offered, 2000 pass
    // and the effect reports SOX_EOF.
    EXPECT_EQ(crop.flow(isamp, osamp), SOX_EOF);
    EXPECT_EQ(isamp, 2000u);
    EXPECT_EQ(osamp, 2000u);
}

}  // namespace
