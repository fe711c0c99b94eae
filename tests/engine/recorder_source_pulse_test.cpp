// The recorder source on a real PulseAudio server started by each test: a 440 Hz sine source
// as the microphone and a null sink as the speakers.

#include "base/log.h"
#include "base/vl_error.h"
#include "engine/record/recorder_source.h"
#include "support/process.h"
#include "support/pulse_daemon.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Zero crossings of the left channel of stereo samples, as a frequency at 48000 Hz.
double left_frequency(const std::vector<sox_sample_t>& samples)
{
    int crossings = 0;
    for (std::size_t i = 2; i < samples.size(); i += 2)
        crossings += (samples[i - 2] < 0) != (samples[i] < 0);
    return crossings / 2.0 / (samples.size() / 2 / 48000.0);
}

std::int64_t peak(const std::vector<sox_sample_t>& samples)
{
    std::int64_t largest = 0;
    for (sox_sample_t s : samples)
        largest = std::max(largest, std::abs(static_cast<std::int64_t>(s)));
    return largest;
}

class PulseRecorder : public ::testing::Test {
protected:
    static constexpr std::int64_t heard = 1 << 28;

    void SetUp() override
    {
        configure_logging((daemon.folder() / "log.txt").wstring());
        ASSERT_TRUE(daemon.ready());
    }

    // A tenth of a second of the recording.
    std::vector<sox_sample_t> record_tenth(RecorderSource& recorder)
    {
        std::vector<sox_sample_t> samples(9600);
        samples.resize(recorder.read(samples.data(), samples.size()));
        return samples;
    }

    // Plays a two-second tone into the sink while reading; the loudest tenth of a second heard.
    // An idle sink has rendered up to two seconds of silence ahead, so reading goes on for up to
    // five seconds after the tone until it is heard.
    std::int64_t loudest_while_playing(RecorderSource& recorder, const std::string& sink)
    {
        const auto tone = daemon.folder() / "tone.wav";
        // At the sinks' own rate: a sink the server moved to another rate would end the capture.
        run_checked({"sox", "-n", "-r", "44100", "-c", "2", tone.string(), "synth", "2", "sine", "1000"});
        std::atomic<bool> playing{true};
        std::thread player([&] {
            run_checked({"paplay", "--device=" + sink, tone.string()});
            playing = false;
        });
        std::int64_t loudest = 0;
        for (int after = 0; after < 50 && loudest <= heard; after += playing ? 0 : 1)
            loudest = std::max(loudest, peak(record_tenth(recorder)));
        player.join();
        return loudest;
    }

    PulseDaemon daemon;
};

}  // namespace

TEST(PulseRecorderWithoutServer, DeviceIsNotAvailable)
{
    TempFolder empty;
    configure_logging((empty / "log.txt").wstring());
    ScopedEnv home("HOME", empty.path().string());
    ScopedEnv runtime("XDG_RUNTIME_DIR", empty.path().string());
    ScopedEnv pulse_runtime("PULSE_RUNTIME_PATH", empty.path().string());
    ScopedEnv server("PULSE_SERVER", std::nullopt);
    try {
        RecorderSource recorder;
        ADD_FAILURE() << "no error";
    } catch (const vl_error& error) {
        EXPECT_EQ(error.message(), L"Device is not available");
    }
    EXPECT_NE(read_file(empty / "log.txt").find("Unable to instantiate device enumerator: 80040154"), std::string::npos);
}

TEST_F(PulseRecorder, RecordsTheMicrophoneSineAt48kStereo)
{
    RecorderSource recorder;
    ASSERT_TRUE(recorder.start());
    for (int tenth = 0; tenth < 5; ++tenth)   // let the noise suppressor settle
        ASSERT_EQ(record_tenth(recorder).size(), 9600u);
    std::vector<sox_sample_t> second;
    for (int tenth = 0; tenth < 10; ++tenth) {
        const auto samples = record_tenth(recorder);
        ASSERT_EQ(samples.size(), 9600u);
        second.insert(second.end(), samples.begin(), samples.end());
    }
    EXPECT_NEAR(left_frequency(second), 440.0, 440.0 * 0.03);
    EXPECT_GT(peak(second), 1 << 24);
    recorder.stop();
}

TEST_F(PulseRecorder, HearsWhatIsPlayedAndFollowsTheDefaultSink)
{
    daemon.pactl({"load-module", "module-null-sink", "sink_name=spk2"});
    RecorderSource recorder;
    ASSERT_TRUE(recorder.start());
    recorder.set_volume(0, 0.0);   // the speakers alone
    EXPECT_EQ(peak(record_tenth(recorder)), 0);
    EXPECT_GT(loudest_while_playing(recorder, "spk"), heard);

    daemon.pactl({"set-default-sink", "spk2"});
    ASSERT_TRUE(daemon.wait_for_capture_from("spk2.monitor"));
    EXPECT_GT(loudest_while_playing(recorder, "spk2"), heard);
    EXPECT_FALSE(recorder.read_failed());
    recorder.stop();
}

TEST_F(PulseRecorder, ServerDeathEndsTheRecordingWithAFailure)
{
    RecorderSource recorder;
    ASSERT_TRUE(recorder.start());
    ASSERT_EQ(record_tenth(recorder).size(), 9600u);
    daemon.kill();
    std::size_t read = 1;
    for (int tenths = 0; tenths < 100 && read != 0; ++tenths)
        read = record_tenth(recorder).size();
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(recorder.read_failed());
    recorder.stop();
}
