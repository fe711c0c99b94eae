// Surround sources of known speakers played on a private sound server whose sink is stereo,
// recorded in stereo from the sink's monitor: each channel is heard from its own side at the
// level of the stereo mix, the LFE nowhere.
#include "engine_cli_output.h"
#include "surround_sources.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/process.h"
#include "support/sanitizer_option.h"
#include "support/pulse_daemon.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// The tool runs under the leak checker in the test build: SoX's own leaks are not ours.
const ScopedEnv library_leaks("LSAN_OPTIONS",
                               sanitizer_option("suppressions", CUT_SOURCE_DIR "/tests/engine/lsan_library_leaks.txt"));

constexpr int monitor_rate = 44100;
constexpr std::size_t window = monitor_rate / 2;   // the half second that is measured
constexpr std::int16_t heard = 1000;               // a sample above this is sound, not silence

// What the default sink "spk" plays, recorded in stereo from its monitor while the object lives.
class StereoMonitor {
public:
    explicit StereoMonitor(std::filesystem::path file) : m_file(std::move(file))
    {
        m_recorder = start_process({"parec", "--device=spk.monitor", "--raw", "--format=s16le", "--channels=2",
                                    "--rate=" + std::to_string(monitor_rate), "--latency-msec=20", m_file.string()});
    }
    ~StereoMonitor() { stop_process(m_recorder); }
    StereoMonitor(const StereoMonitor&) = delete;
    StereoMonitor& operator=(const StereoMonitor&) = delete;

    std::vector<std::int16_t> samples() const
    {
        const std::string bytes = std::filesystem::exists(m_file) ? read_file(m_file) : std::string();
        std::vector<std::int16_t> samples(bytes.size() / 4 * 2);
        if (!samples.empty())
            std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
        return samples;
    }

private:
    std::filesystem::path m_file;
    pid_t m_recorder = -1;
};

// The first frame that holds sound.
std::optional<std::size_t> first_sound(const std::vector<std::int16_t>& samples)
{
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > heard)
            return i / 2;
    }
    return std::nullopt;
}

class SurroundPlaybackTest : public ::testing::TestWithParam<SurroundSource> {
protected:
    PulseDaemon daemon;
    const ScopedEnv driver{"AUDIODRIVER", "pulseaudio"};
    const ScopedEnv device{"AUDIODEV", std::nullopt};
};

TEST_P(SurroundPlaybackTest, EachChannelIsHeardFromItsSideOnAStereoSink)
{
    ASSERT_TRUE(daemon.ready());
    const SurroundSource& source = GetParam();
    const auto input = make_surround_source(source, daemon.folder().path());
    const StereoMonitor monitor(daemon.folder() / "monitor.raw");
    // The monitor delivers samples, silent ones too, from the moment the stream is connected.
    ASSERT_TRUE(eventually([&] { return monitor.samples().size() >= 2 * window; })) << "the monitor records nothing";

    const ProcessResult play = run_process({engine_cli(), "--timeout", "60", "play \"" + input.string() + "\""});
    ASSERT_EQ(last_block(play.output)["status"], "success") << play.output;

    // Measured from a quarter of a second after the sound began.
    std::vector<std::int16_t> samples;
    std::size_t from = 0;
    ASSERT_TRUE(eventually([&] {
        samples = monitor.samples();
        const std::optional<std::size_t> start = first_sound(samples);
        from = start ? *start + monitor_rate / 4 : 0;
        return start && samples.size() >= 2 * (from + window);
    })) << "nothing was heard";
    expect_mixed(source, samples, 2, from, monitor_rate);
}

INSTANTIATE_TEST_SUITE_P(Sources, SurroundPlaybackTest, ::testing::ValuesIn(surround_sources()),
                         [](const ::testing::TestParamInfo<SurroundSource>& info) { return info.param.name; });

}  // namespace
