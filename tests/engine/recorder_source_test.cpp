// The recorder source on the scripted backend.

#include "base/log.h"
#include "base/vl_error.h"
#include "engine/record/recorder_source.h"
#include "platform/audio/fake_audio_backend.h"
#include "support/eventually.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using namespace audio;
using namespace std::chrono_literals;

namespace {

// Both fake endpoints use this format, and from it the recorder reports 48000 Hz, two channels and
// 32-bit signed samples, as the speaker-failure test checks.
const WaveFormat float_48k_stereo = make_format(SampleKind::ieee_float, 48000, 2, 32);

// Counts the places where line is followed by a newline in text, so an entry that only begins with
// line is not counted; an empty text gives 0.
int count_of(const std::string& text, const std::string& line)
{
    int count = 0;
    for (std::size_t at = text.find(line + "\n"); at != std::string::npos; at = text.find(line + "\n", at + 1))
        ++count;
    return count;
}

// Each test logs into its own temporary folder and drives the recorder through the scripted
// backend and a clock it sets by hand.
class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override { configure_logging(log_file.wstring()); }

    void add_devices()
    {
        backend.add_endpoint(DataFlow::capture, "mic", float_48k_stereo);
        backend.add_endpoint(DataFlow::render, "spk", float_48k_stereo);
    }
    // The recorder takes its time from now, so a test moves the recorder's clock by changing that
    // field; the lambda holds this, so the recorder must not outlive the fixture.
    std::unique_ptr<RecorderSource> make_recorder()
    {
        return std::make_unique<RecorderSource>([this] { return now; });
    }
    int logged(const std::string& line) { return count_of(read_file(log_file), line); }

    TempFolder folder;
    std::filesystem::path log_file = folder / "log.txt";
    FakeAudioBackend backend;
    // Starts at the clock's epoch and moves only when a test adds to it.
    std::chrono::steady_clock::time_point now{};
};

}  // namespace

// Each input is scaled by 0.707 before the sum is rounded and clipped to 32 bits: 1000000 and
// 1000000 give 707000 each, 1414000 in all; two full-scale inputs would give about 3.04e9, so they
// clip to the largest value.
TEST(RecorderMix, AttenuatesBothInputsRoundsHalfAwayFromZeroAndClips)
{
    struct Case {
        std::int32_t speaker, mic, out;
    } cases[] = {
        {1000000, 1000000, 1414000},
        {2147483647, 2147483647, 2147483647},
        {-2147483647 - 1, -2147483647 - 1, -2147483647 - 1},
        {-3, 0, -2},   // -2.121 rounds to -2
        {1, 1, 2},     // 0.707 rounds to 1, then 1.707 to 2
        {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mix_sample(c.speaker, c.mic), c.out) << c.speaker << " " << c.mic;
    // convert_sample rounds a double half away from zero: 1518270938.4 gives 1518270938, -0.5
    // gives -1, and a value just above full scale stays at 2147483647.
    EXPECT_EQ(convert_sample(0.707 * 2147483647), 1518270938);
    EXPECT_EQ(convert_sample(-0.5), -1);
    EXPECT_EQ(convert_sample(2147483647.4), 2147483647);
}

// Every case must end in the same message and leave no listener behind; the log names the call
// that failed, and the absent lines show that nothing was asked of the next device.
TEST_F(RecorderTest, MissingDevicesFailMicrophoneFirst)
{
    struct Case {
        bool microphone;
        FakeCall call;
        Result result;
        std::vector<std::string> lines;
        std::vector<std::string> absent;
    } cases[] = {
        {false, FakeCall::create_enumerator, ok, {"Unable to get default device for role 0: 80070490"}, {"Speaker:"}},
        {true, FakeCall::create_enumerator, no_service, {"Unable to instantiate device enumerator: 80040154"}, {"Microphone:"}},
        {true, FakeCall::initialize, failure, {"Unable to initialize audio client: 80004005."}, {"Speaker:"}},
    };
    for (const Case& c : cases) {
        FakeAudioBackend scenario;
        if (c.microphone)
            scenario.add_endpoint(DataFlow::capture, "mic", float_48k_stereo);
        scenario.add_endpoint(DataFlow::render, "spk", float_48k_stereo);
        scenario.fail(c.call, c.result);
        try {
            make_recorder();
            ADD_FAILURE() << "no error";
        } catch (const vl_error& error) {
            EXPECT_EQ(error.message(), L"Device is not available");
        }
        // log_file is shared by all cases, so each absent line must also be missing from the
        // entries of earlier cases.
        const std::string log = read_file(log_file);
        for (const std::string& line : c.lines)
            EXPECT_NE(log.find(line), std::string::npos) << line;
        for (const std::string& line : c.absent)
            EXPECT_EQ(log.find(line), std::string::npos) << line;
        EXPECT_EQ(scenario.listeners(), 0u);
    }
}

TEST_F(RecorderTest, SpeakerFailureAfterTheMicrophoneReleasesTheMicrophone)
{
    add_devices();
    // Only the speaker's initialize fails, so the microphone is opened and logged once before the
    // failure; the listener count shows it was let go again.
    backend.fail(FakeCall::initialize, failure, "spk");
    EXPECT_THROW(make_recorder(), vl_error);
    EXPECT_EQ(logged("Microphone:\t48000Hz 2 channels."), 1);
    EXPECT_EQ(backend.listeners(), 0u);

    backend.clear_failures();
    auto recorder = make_recorder();
    EXPECT_EQ(recorder->signal()->rate, 48000.0);
    EXPECT_EQ(recorder->signal()->channels, 2u);
    EXPECT_EQ(recorder->encoding()->encoding, SOX_ENCODING_SIGN2);
    EXPECT_EQ(recorder->encoding()->bits_per_sample, 32u);
    // A start that fails on the speaker must not leave the microphone's stream running.
    backend.fail(FakeCall::start, failure, "spk");
    EXPECT_FALSE(recorder->start());
    EXPECT_EQ(backend.running_streams("mic"), 0);
}

TEST_F(RecorderTest, MutedMicrophoneLeavesTheSpeakersAtHalfPowerInWholeFramesWithLevels)
{
    add_devices();
    auto recorder = make_recorder();
    ASSERT_TRUE(recorder->start());
    // Volume 0 belongs to the microphone here: its packet of sevens never shows in the output.
    recorder->set_volume(0, 0.0);
    double largest = -1, smallest = -1;
    // No levels are reported until a read has produced samples.
    EXPECT_FALSE(recorder->levels(&largest, &smallest));

    backend.queue_packet("mic", std::vector<std::int32_t>(48000, 7));
    backend.queue_packet("spk", {1000000, 2000000, 3000000, 1000, 10, 20});
    std::vector<sox_sample_t> out(5, -9);
    EXPECT_EQ(recorder->read(out.data(), 5), 4u);   // two whole frames; the odd sample is left alone
    // Each speaker sample times 0.707: 3000000 gives 2121000 and 1000 gives 707, and the muted
    // microphone adds nothing.
    EXPECT_EQ(out, (std::vector<sox_sample_t>{707000, 1414000, 2121000, 707, -9}));
    ASSERT_TRUE(recorder->levels(&largest, &smallest));
    // The largest level is the loudest output sample over full scale, 2121000 / 2147483647; once
    // taken, the levels read false until another read.
    EXPECT_DOUBLE_EQ(largest, 2121000 / 2147483647.0);
    EXPECT_EQ(smallest, 0.0);
    EXPECT_FALSE(recorder->levels(&largest, &smallest));

    backend.fail(FakeCall::get_buffer, device_invalidated, "spk");
    EXPECT_EQ(recorder->read(out.data(), 4), 0u);   // 2 samples left: waits, then fails
    // A device failure, unlike an interrupt, leaves read_failed set.
    EXPECT_TRUE(recorder->read_failed());
    recorder->stop();
    EXPECT_EQ(backend.listeners(), 0u);
}

TEST_F(RecorderTest, InterruptEndsAReadThatWaitsForSilentDevices)
{
    add_devices();
    auto recorder = make_recorder();
    ASSERT_TRUE(recorder->start());
    std::vector<sox_sample_t> out(960);
    std::atomic<bool> reading{false}, returned{false};
    std::size_t got = 1;
    std::thread reader([&] {
        reading = true;
        got = recorder->read(out.data(), out.size());
        returned = true;
    });
    // Once the read has begun, a short hold: it waits, as the devices give nothing.
    EXPECT_TRUE(eventually([&] { return reading.load(); })) << "the read did not begin";
    // The hold only shows the read still waiting after fifty milliseconds.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(returned) << "the read did not wait";
    recorder->interrupt();
    EXPECT_TRUE(eventually([&] { return returned.load(); })) << "the interrupt did not end the read";
    reader.join();
    // An interrupted read gives nothing and, unlike a device failure, does not count as a failed
    // read.
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(recorder->read_failed());
    recorder->stop();
}

// Auto sync: the recorder checks once a second for twenty seconds, then once a minute. The
// backend's clocks give the drift: a clock at rate 0.5 falls 500 ms behind in one second.
TEST_F(RecorderTest, AutoSyncChecksThenGivesSilenceToTheSlowerDevice)
{
    // rate is the slow device's clock rate; the 0.499 case lags one millisecond more than the 0.5
    // case at a check, and that alone decides whether auto sync is enabled.
    struct Case {
        const char* slow;
        double rate;
        bool enabled;
        std::vector<int> speaker_silence_reads;   // minutes whose read sees only zeros
        const char* adjusted;
    } cases[] = {
        {"spk", 0.499, false, {}, nullptr},                               // 501 ms at a check: disabled
        {"spk", 0.5, true, {2, 3}, "Auto Sync Function: Adjusted + 1000.0"},   // 500 ms: on, speaker gets silence
        {"mic", 0.5, true, {}, "Auto Sync Function: Adjusted - 1000.0"},       // the microphone is slower
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slow + std::to_string(c.rate));
        TempFolder case_folder;
        // A fresh log for each case, so the counts below see only that case's entries.
        log_file = case_folder / "log.txt";
        configure_logging(log_file.wstring());
        FakeAudioBackend scenario;
        scenario.add_endpoint(DataFlow::capture, "mic", float_48k_stereo);
        scenario.add_endpoint(DataFlow::render, "spk", float_48k_stereo);
        scenario.set_clock_rate(c.slow, c.rate);
        auto recorder = make_recorder();
        ASSERT_TRUE(recorder->start());
        // With the microphone muted, silence given to it never shows, so only the case with the
        // slow speaker sees reads of zeros.
        recorder->set_volume(0, 0.0);
        // Five seconds of stereo at 48 kHz, so the microphone has samples for every read of this
        // case.
        scenario.queue_packet("mic", std::vector<std::int32_t>(480000, 5));
        std::vector<sox_sample_t> out(4);
        // Each read takes one fresh speaker packet, already in the capture's queue, so silence
        // inserted by the read comes after it.
        auto read_once = [&] {
            scenario.queue_packet("spk", {100, 100, 100, 100});
            // Waiting until the speaker's queue is empty keeps the packet ahead of any silence the
            // following read puts in.
            EXPECT_TRUE(eventually([&] { return scenario.queued_samples("spk") == 0; })) << "the capture did not take the packet";
            return recorder->read(out.data(), out.size());
        };
        for (int check = 1; check <= 20; ++check) {
            now += 1s;
            if (check == 2)
                scenario.advance_time(1s);   // from the second check on, the slow clock is behind
            ASSERT_EQ(read_once(), 4u);
            // The Enabled line must appear at the twentieth check and not before.
            EXPECT_EQ(logged("Auto Sync Function: Enabled"), c.enabled && check == 20 ? 1 : 0) << check;
        }
        EXPECT_EQ(logged("Auto Sync Function: Disabled"), c.enabled ? 0 : 1);

        scenario.advance_time(4s);   // the slow clock is 2500 ms behind now
        // These reads a minute apart are the once-a-minute checks; the read at minute one still
        // shows its fresh packet, so the speaker's silence appears at minutes two and three.
        for (int minute = 1; minute <= 3; ++minute) {
            now += 60s;
            ASSERT_EQ(read_once(), 4u);
            const bool zeros = std::all_of(out.begin(), out.end(), [](sox_sample_t s) { return s == 0; });
            const auto& silent = c.speaker_silence_reads;
            EXPECT_EQ(zeros, std::find(silent.begin(), silent.end(), minute) != silent.end()) << minute;
        }
        // 2500 ms: one second of silence, 1500 ms: another, 500 ms: none.
        if (c.adjusted) {
            EXPECT_EQ(logged(c.adjusted), 2);
        }
        // In no case does an adjustment go the other way.
        EXPECT_EQ(logged("Auto Sync Function: Adjusted + 1000.0") + logged("Auto Sync Function: Adjusted - 1000.0"),
                  c.adjusted ? 2 : 0);
        recorder->stop();
    }
}
