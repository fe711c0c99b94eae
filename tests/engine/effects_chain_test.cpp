/*
 * Tests how a task's SoX effects chain is built and run. ChainUnderTest creates the task's user
 * effects, completes the sink's encoding and signal from the source and those effects, opens the
 * sink and creates an empty chain. build() then fills the chain, describe() reports each effect's
 * output signal and flow() runs it. Fixtures are three-second sine sweeps written by the sox
 * command into a temporary folder that also holds the log. The tests cover chain layouts and build
 * errors, the rate quality option, refused parameters, completion of the output signal, trim on
 * files and pipes, a disabled sink and a full output device.
 */
#include "base/log.h"
#include "base/vl_error.h"
#include "engine/effects/effect_instance.h"
#include "engine/effects/effects_chain.h"
#include "engine/tasks/source_speakers.h"

#include "audio_test_files.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

namespace {

// One task's chain built the way the task session builds it, released at the end.
class ChainUnderTest {
public:
    // The order matters: fill_output_signal is given the created effects and the speaker layout,
    // the sink is opened only once its encoding and signal are complete, and the chain is created
    // from the source's encoding and the sink's final encoding.
    explicit ChainUnderTest(std::shared_ptr<TaskParameters> task) : m_task(std::move(task))
    {
        source = std::make_shared<SingleFileSource>(*m_task);
        sink = std::make_shared<FileSink>(*m_task);
        // Only the first user_effect_count slots are filled; the rest stay null from the
        // value-initialised array.
        for (std::uint32_t i = 0; i < m_task->user_effect_count; ++i) {
            const UserEffect& effect = m_task->user_effects[i];
            effects[i] = create_effect(effect.name, effect.argc, effect.argv);
        }
        fill_output_encoding(sink->param, *source);
        speakers = source_speakers(*source);
        fill_output_signal(sink->param, *source, *m_task, effects, speakers);
        sink->open();
        chain = sox_create_effects_chain(source->encoding(), &sink->param.encoding);
    }
    // The chain is deleted first, then release_effect is called on every slot, null ones included.
    // After a successful build the test expects every slot to be null already.
    ~ChainUnderTest()
    {
        sox_delete_effects_chain(chain);
        for (sox_effect_t* effect : effects)
            release_effect(effect);
    }
    ChainUnderTest(const ChainUnderTest&) = delete;
    ChainUnderTest& operator=(const ChainUnderTest&) = delete;

    // Throws vl_error when the chain cannot be built, as the failing cases below rely on.
    void build() { fill_effect_chain(chain, *source, *sink, effects, speakers); }

    // "name rate channels precision" of each effect in the chain.
    std::vector<std::string> describe() const
    {
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < chain->length; ++i) {
            const sox_effect_t& effect = chain->effects[i][0];
            lines.push_back(std::string(effect.handler.name) + " " + std::to_string(static_cast<long>(effect.out_signal.rate)) +
                            " " + std::to_string(effect.out_signal.channels) + " " +
                            std::to_string(effect.out_signal.precision));
        }
        return lines;
    }

    // Runs the chain with no callback and returns SoX's status code.
    int flow() { return sox_flow_effects(chain, nullptr, nullptr); }

    std::shared_ptr<SingleFileSource> source;
    std::shared_ptr<FileSink> sink;
    std::array<sox_effect_t*, TaskParameters::max_effects> effects{};
    sox_effects_chain_t* chain = nullptr;
    SpeakerLayout speakers;

private:
    // Kept for the object's lifetime, since the source and sink were constructed from it.
    std::shared_ptr<TaskParameters> m_task;
};

// Copies a file into a named pipe on a thread, cut short when the reader goes. On destruction
// a writer still waiting for a reader is let go, and the thread is joined.
class PipeFeeder {
public:
    // The thread runs cp from the file into the FIFO. cp blocks in opening the pipe until a reader
    // opens it.
    PipeFeeder(const std::filesystem::path& file, const std::filesystem::path& pipe)
        : m_pipe(pipe), m_thread([file, pipe] { run_process({"cp", file.string(), pipe.string()}); })
    {
    }
    // Opening the FIFO for reading with O_NONBLOCK succeeds without a writer and lets a cp still
    // blocked in its open proceed. Closing it at once leaves cp with no reader, so its writes fail
    // and it ends, and join cannot hang.
    ~PipeFeeder()
    {
        const int fd = open(m_pipe.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd >= 0)
            close(fd);
        m_thread.join();
    }
    PipeFeeder(const PipeFeeder&) = delete;
    PipeFeeder& operator=(const PipeFeeder&) = delete;

private:
    std::filesystem::path m_pipe;
    std::thread m_thread;
};

class EffectsChainTest : public ::testing::Test {
protected:
    // Each test's log goes to log.txt in its own temporary folder.
    void SetUp() override { configure_logging(m_log.wstring()); }

    // Writes a 16-bit sine sweep from 300 to 900 Hz lasting 3 s. sox picks the format from the
    // file extension, so at 44100 Hz this gives 132300 frames.
    std::string fixture(const std::string& name, const std::string& rate, const std::string& channels)
    {
        const std::string path = (m_folder / name).string();
        run_checked({"sox", "-n", "-r", rate, "-c", channels, "-b", "16", path, "synth", "3", "sine", "300-900"});
        return path;
    }

    TempFolder m_folder;
    // Initialised after m_folder because members are initialised in declaration order.
    std::filesystem::path m_log = m_folder / "log.txt";
};

TEST_F(EffectsChainTest, BuildsTheChainsOfTheExamples)
{
    const std::string stereo = fixture("stereo.wav", "44100", "2");
    const std::string mono = fixture("mono.wav", "8000", "1");
    const std::string low = fixture("low.wav", "1000", "1");
    const std::string high = fixture("high.wav", "768000", "1");
    const std::string surround = fixture("surround.wav", "44100", "6");
    const std::string flac = fixture("surround.flac", "44100", "6");
    const std::string unnamed = fixture("unnamed.aiff", "44100", "6");
    const std::string vorbis = fixture("surround.ogg", "44100", "6");
    const std::string out = (m_folder / "out.wav").string();
    // Each case gives the input and output FileSpec and the user effects as word lists. It expects
    // either the chain as describe() prints it or, when chain is empty, the exact vl_error
    // message.
    struct Case {
        std::string label;
        std::vector<FileSpec> files;
        std::vector<std::vector<std::string>> effects;
        std::vector<std::string> chain;   // empty: building fails with `error`
        std::wstring error{};
    };
    const std::vector<Case> cases = {
        {"fade raises the precision, so a dither follows",
         {{stereo}, {out}},
         {{"trim", "1", "1"}, {"fade", "0.5"}},
         {"input 44100 2 16", "trim 44100 2 16", "fade 44100 2 32", "dither 44100 2 16", "output 44100 2 16"}},
        {"a volume with a fraction raises it at the input",
         {{stereo, "", 0.5}, {out}},
         {{"trim", "1", "1"}},
         {"input 44100 2 32", "trim 44100 2 32", "dither 44100 2 16", "output 44100 2 16"}},
        {"a whole volume does not",
         {{stereo, "", 2.0}, {out}},
         {{"trim", "1", "1"}},
         {"input 44100 2 16", "trim 44100 2 16", "output 44100 2 16"}},
        {"gaining channels: resampled, then widened",
         {{mono}, {out, "", HUGE_VAL, 44100, 2}},
         {},
         {"input 8000 1 16", "rate 44100 1 32", "channels 44100 2 32", "dither 44100 2 16", "output 44100 2 16"}},
        {"losing channels: narrowed, then resampled",
         {{stereo}, {out, "", HUGE_VAL, 22050, 1}},
         {},
         {"input 44100 2 16", "channels 44100 1 32", "rate 22050 1 32", "dither 22050 1 16", "output 22050 1 16"}},
        {"known speakers: mixed down by their positions",
         {{surround}, {out, "", HUGE_VAL, 0, 2}},
         {},
         {"input 44100 6 16", "downmix 44100 2 32", "dither 44100 2 16", "output 44100 2 16"}},
        {"to mono as well",
         {{surround}, {out, "", HUGE_VAL, 0, 1}},
         {},
         {"input 44100 6 16", "downmix 44100 1 32", "dither 44100 1 16", "output 44100 1 16"}},
        {"as are those of the order that FLAC defines",
         {{flac}, {out, "", HUGE_VAL, 0, 2}},
         {},
         {"input 44100 6 16", "downmix 44100 2 32", "dither 44100 2 16", "output 44100 2 16"}},
        {"speakers that no file names: mixed by channel numbers",
         {{unnamed}, {out, "", HUGE_VAL, 0, 2}},
         {},
         {"input 44100 6 16", "channels 44100 2 32", "dither 44100 2 16", "output 44100 2 16"}},
        {"nor after an effect that may change the channels",
         {{surround}, {out, "", HUGE_VAL, 0, 2}},
         {{"channels", "4"}},
         {"input 44100 6 16", "channels 44100 4 32", "channels 44100 2 32", "dither 44100 2 16", "output 44100 2 16"}},
        {"a WAV holds known speakers in the order of its mask",
         {{vorbis}, {out}},
         {},
         {"input 44100 6 16", "reorder 44100 6 16", "output 44100 6 16"}},
        {"after the user's effects",
         {{vorbis}, {out}},
         {{"fade", "0.5"}, {"dither"}},
         {"input 44100 6 16", "fade 44100 6 32", "dither 44100 6 16", "reorder 44100 6 16", "output 44100 6 16"}},
        {"channels mixed by their numbers are in no known order",
         {{vorbis}, {out, "", HUGE_VAL, 0, 4}},
         {},
         {"input 44100 6 16", "channels 44100 4 32", "dither 44100 4 16", "output 44100 4 16"}},
        {"the rate of the last effect that sets one becomes the output's",
         {{stereo}, {out}},
         {{"rate", "48000"}, {"channels", "1"}},
         {"input 44100 2 16", "rate 48000 2 32", "channels 48000 1 32", "dither 48000 1 16", "output 48000 1 16"}},
        {"the user's own dither, typed in any case, replaces the automatic one",
         {{stereo}, {out}},
         {{"fade", "0.5"}, {"DITHER"}, {"trim", "0.5"}},
         {"input 44100 2 16", "fade 44100 2 32", "dither 44100 2 16", "trim 44100 2 16", "output 44100 2 16"}},
        {"an effect with nothing to do is left out",
         {{stereo}, {out}},
         {{"vol", "1"}},
         {"input 44100 2 16", "output 44100 2 16"}},
        {"nothing that changes samples after a dither",
         {{stereo}, {out}},
         {{"dither"}, {"vol", "0.5"}},
         {},
         L"effects that modify audio must not follow dither"},
        {"an effect that cannot start",
         {{stereo}, {out}},
         {{"trim", "2", "=1"}},
         {},
         L"Failed in creating filter."},
        // SoX's resampler would grow without end in one step of the flow.
        {"8 kHz up to the highest rate",
         {{mono}, {out, "", HUGE_VAL, 768000}},
         {},
         {"input 8000 1 16", "rate 768000 1 32", "dither 768000 1 16", "output 768000 1 16"}},
        {"an upsampling far beyond that",
         {{low}, {out, "", HUGE_VAL, 768000}},
         {},
         {},
         L"Failed in creating auto effect."},
        {"a rate effect beyond the highest rate",
         {{stereo}, {out}},
         {{"rate", "1e9"}},
         {},
         L"Failed in creating filter."},
        {"the highest rate down to 3 kHz",
         {{high}, {out, "", HUGE_VAL, 3000}},
         {},
         {"input 768000 1 16", "rate 3000 1 32", "dither 3000 1 16", "output 3000 1 16"}},
        {"a downsampling far beyond that",
         {{high}, {out, "", HUGE_VAL, 1}},
         {},
         {},
         L"Failed in creating auto effect."},
        {"a rate effect that downsamples far beyond that",
         {{high}, {out}},
         {{"rate", "100"}},
         {},
         L"Failed in creating filter."},
        {"a channel count beyond the limit",
         {{stereo}, {out}},
         {{"channels", "1000"}},
         {},
         L"Failed in creating filter."},
    };
    // A fresh chain is built for every case so no effects or sink state carry over. A case meant
    // to fail reports the built chain if build does not throw.
    for (const Case& c : cases) {
        ChainUnderTest chain(make_task(c.files, c.effects));
        if (c.chain.empty()) {
            try {
                chain.build();
                ADD_FAILURE() << c.label << ": built " << ::testing::PrintToString(chain.describe());
            } catch (const vl_error& error) {
                EXPECT_EQ(error.message(), c.error) << c.label;
            }
            continue;
        }
        // The log check below expects only this build's entries, so logging is configured again
        // just before it.
        configure_logging(m_log.wstring());
        chain.build();
        EXPECT_EQ(chain.describe(), c.chain) << c.label;
        // Building takes every created effect out of its slot, including an effect the chain
        // leaves out such as "vol 1".
        for (sox_effect_t* effect : chain.effects)
            EXPECT_EQ(effect, nullptr) << c.label << ": an effect left in its slot";
        // The expected log is derived from the expected chain. For example, "fade 44100 2 32"
        // becomes "Filter: fade 44100Hz 2 channels 32 bits".
        std::vector<std::string> expected_log = {"Create Filters..."};
        for (const std::string& line : c.chain) {
            std::istringstream words(line);
            std::string name, rate, channels, bits;
            words >> name >> rate >> channels >> bits;
            expected_log.push_back("Filter: " + name + " " + rate + "Hz " + channels + " channels " + bits + " bits");
        }
        EXPECT_EQ(log_entries(m_log), expected_log) << c.label;
    }
}

// The debug reports of SoX's "rate" effect while chains are built; they tell its options apart.
class RateReports {
public:
    // Swaps SoX's global message handler and raises the verbosity to 6 so debug messages reach
    // collect. The destructor restores both.
    RateReports() : m_handler(sox_globals.output_message_handler), m_verbosity(sox_globals.verbosity)
    {
        // The handler is a plain function without user data, so the collected list is reached
        // through this static pointer. Only one instance should be live at a time.
        s_reports = &m_reports;
        sox_globals.output_message_handler = collect;
        sox_globals.verbosity = 6;
    }
    ~RateReports()
    {
        sox_globals.output_message_handler = m_handler;
        sox_globals.verbosity = m_verbosity;
        s_reports = nullptr;
    }
    RateReports(const RateReports&) = delete;
    RateReports& operator=(const RateReports&) = delete;

    std::vector<std::string> take() { return std::exchange(m_reports, {}); }

private:
    // Keeps only messages whose source file name begins with "rate", since rfind at position 0 is
    // a prefix test. Each message is formatted into 512 bytes, and longer text is cut off.
    static void collect(unsigned, const char* file, const char* format, va_list arguments)
    {
        if (s_reports && std::string(file).rfind("rate", 0) == 0) {
            char text[512];
            std::vsnprintf(text, sizeof text, format, arguments);
            s_reports->push_back(text);
        }
    }

    static inline std::vector<std::string>* s_reports = nullptr;
    std::vector<std::string> m_reports;
    sox_output_message_handler_t m_handler;
    unsigned m_verbosity;
};

// For each case, the reports of the automatically inserted rate effect must equal those of a
// hand-written rate with the expected option and differ from those with the other option.
// Upsampling to 44100 expects -v and downsampling to 22050 expects -vI.
TEST_F(EffectsChainTest, AutomaticRateUsesTheQualityOfItsTargetRate)
{
    const std::string stereo = fixture("stereo.wav", "44100", "2");
    const std::string mono = fixture("mono.wav", "8000", "1");
    const std::string out = (m_folder / "out.wav").string();
    struct Case {
        std::vector<FileSpec> files;
        std::vector<std::vector<std::string>> same_by_hand;   // with the option expected
        std::vector<std::vector<std::string>> other_option;
    };
    const std::vector<Case> cases = {
        {{{mono}, {out, "", HUGE_VAL, 44100, 2}},
         {{"rate", "-v", "44100"}, {"channels", "2"}},
         {{"rate", "-vI", "44100"}, {"channels", "2"}}},
        {{{stereo}, {out, "", HUGE_VAL, 22050, 1}},
         {{"channels", "1"}, {"rate", "-vI", "22050"}},
         {{"channels", "1"}, {"rate", "-v", "22050"}}},
    };
    RateReports reports;
    for (const Case& c : cases) {
        // Builds the chain for the given effects and returns only the reports produced since the
        // last take.
        const auto rate_reports = [&](const std::vector<std::vector<std::string>>& effects) {
            ChainUnderTest chain(make_task(c.files, effects));
            chain.build();
            return reports.take();
        };
        const std::vector<std::string> automatic = rate_reports({});
        // Without any reports, the equality below would pass trivially.
        ASSERT_FALSE(automatic.empty());
        // The hand-written chain repeats the automatic order: rate before channels when gaining
        // channels, and after it when losing them.
        EXPECT_EQ(automatic, rate_reports(c.same_by_hand)) << c.same_by_hand[0][1];
        EXPECT_NE(automatic, rate_reports(c.other_option)) << c.other_option[0][1];
    }
}

TEST_F(EffectsChainTest, ChoosesTheRateQualityByTheTargetRate)
{
    // Target rates below 40000 Hz get -vI and those from 40000 up get -v. 39999.99 and 40000 check
    // both sides of the boundary.
    const std::pair<double, std::string> cases[] = {
        {8000, "-vI"}, {22050, "-vI"}, {39999.99, "-vI"}, {40000, "-v"}, {44100, "-v"}, {192000, "-v"},
    };
    for (const auto& [rate, option] : cases)
        EXPECT_EQ(rate_option(rate), option) << rate;
}

TEST_F(EffectsChainTest, RefusesEffectsWithBadParameters)
{
    // SoX's parsers leave behind what they allocated before refusing.
    const IgnoreLibraryLeaks refused_parses;
    // Each of these must throw vl_error with exactly this message. An effect that is created by
    // mistake is released before the failure is recorded.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"trim", "abc"}, {"fade", "x", "y", "z", "w"}, {"no-such-effect"}, {"gain", "x"},
             // Arguments that SoX's parsers let through and its effects crash on.
             {"fade", "q"}, {"fade"}, {"trim"}, {"vol"}, {"channels", "1", "2"}, {"crop", "1", "2", "3"},
             {"vol", "-inf"}, {"trim", "0", "1e999"}, {"rate", "1,nan"}, {"dither", "-p", "nan"},
             // Effects a task does not run, among them some that crash SoX, end the process or
             // never end a step, whatever their arguments.
             {"splice", "0"}, {"remix", "-0"}, {"phaser", "0", "0", "0"}, {"stretch", "0", "0"}, {"stretch", "-1"},
             {"delay", "2147483647"}, {"speed", "2"}, {"tempo", "1.5"}, {"synth", "1", "sine", "440"},
             {"noiseprof", "profile"}, {"reverse"}}) {
        // The task has no files, only the one effect; its words are read back from
        // user_effects[0].
        const auto task = make_task({}, {words});
        const UserEffect& effect = task->user_effects[0];
        try {
            release_effect(create_effect(effect.name, effect.argc, effect.argv));
            ADD_FAILURE() << words.front() << " accepted";
        } catch (const vl_error& error) {
            EXPECT_EQ(error.message(), L"invaild effect parameters") << words.front();
        }
    }
    // What stays accepted: the forms the program sends, and words that merely begin like a number.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"fade", "q", "0.5", "2", "0.5"}, {"fade", "1"}, {"fade", "h", "1", "5"}, {"trim", "1", "2"},
             {"vol", "0.5"}, {"vol", "-6", "dB"}, {"rate", "-v", "44100"}, {"channels"}, {"crop", "1", "+2"},
             {"speexdsp", "-agc", "-denoise", "15"}, {"gain", "-n", "-3"}, {"dither", "-s"}, {"Trim", "1"}}) {
        const auto task = make_task({}, {words});
        const UserEffect& effect = task->user_effects[0];
        EXPECT_NO_THROW(release_effect(create_effect(effect.name, effect.argc, effect.argv))) << words.front();
    }
}

// Checks what fill_output_signal and fill_output_encoding complete without building a chain.
// Precision is always expected to be 16 and the encoding SOX_ENCODING_SIGN2, while the bits follow
// the output spec.
TEST_F(EffectsChainTest, CompletesTheOutputParameterFromSourceAndEffects)
{
    const std::string stereo = fixture("stereo.wav", "44100", "2");
    struct Case {
        std::string label;
        FileSpec output;
        std::vector<std::vector<std::string>> effects;
        int combine;
        double rate;
        unsigned channels;
        std::uint64_t length;
        unsigned bits;
    };
    // The length counts samples over all channels. 3 s × 44100 × 2 gives 264600, 3 × 22050 × 1
    // gives 66150 and 3 × 48000 × 1 gives 144000. Trim or combine=1 make it 0, meaning unknown.
    const std::vector<Case> cases = {
        {"all from the source", {"a.wav"}, {}, 0, 44100, 2, 264600, 16},
        {"the command's own values stay", {"a.wav", "", HUGE_VAL, 22050, 1, 8}, {}, 0, 22050, 1, 66150, 8},
        {"from the last effect that sets them", {"a.wav"}, {{"rate", "48000"}, {"channels", "1"}}, 0, 48000, 1, 144000, 16},
        {"an effect that changes the length leaves it unknown", {"a.wav"}, {{"trim", "1"}}, 0, 44100, 2, 0, 16},
        {"as does concatenating", {"a.wav"}, {}, 1, 44100, 2, 0, 16},
    };
    for (const Case& c : cases) {
        auto task = make_task({{stereo}, c.output}, c.effects);
        // combine is set after make_task and before the source is constructed from the task.
        task->combine = c.combine;
        SingleFileSource source(*task);
        FileSink sink(*task);
        std::array<sox_effect_t*, TaskParameters::max_effects> effects{};
        for (std::uint32_t i = 0; i < task->user_effect_count; ++i)
            effects[i] = create_effect(task->user_effects[i].name, task->user_effects[i].argc, task->user_effects[i].argv);
        fill_output_encoding(sink.param, source);
        fill_output_signal(sink.param, source, *task, effects, source_speakers(source));
        EXPECT_EQ(sink.param.signal.rate, c.rate) << c.label;
        EXPECT_EQ(sink.param.signal.channels, c.channels) << c.label;
        EXPECT_EQ(sink.param.signal.precision, 16u) << c.label;
        EXPECT_EQ(sink.param.signal.length, c.length) << c.label;
        EXPECT_EQ(sink.param.encoding.encoding, SOX_ENCODING_SIGN2) << c.label;
        EXPECT_EQ(sink.param.encoding.bits_per_sample, c.bits) << c.label;
        // No chain takes these effects here, so every slot is released, null ones included.
        for (sox_effect_t* effect : effects)
            release_effect(effect);
    }
}

TEST_F(EffectsChainTest, TrimSeeksASeekableInputAndReadsPastTheStartOfAPipe)
{
    const std::filesystem::path in = m_folder / "counting.wav";
    // 8000 × 2 × 20 samples at 8000 Hz in stereo last 20 s. The first expected sample equals 8000
    // × 2 × 10, the count of samples before 10 s.
    write_counting_wav(in, 8000 * 2 * 20, 2, 8000);   // 20 s
    const std::filesystem::path ref = m_folder / "ref.wav";
    // The reference comes from the sox command itself, giving 8000 × 2 × 5 = 80000 samples
    // starting at 10 s.
    run_checked({"sox", in.string(), ref.string(), "trim", "10", "5"});
    const std::vector<sox_sample_t> expected = read_all_samples(ref);
    ASSERT_EQ(expected.size(), 8000u * 2 * 5);
    ASSERT_EQ(expected.front(), 8000 * 2 * 10);

    const std::filesystem::path pipe = m_folder / "pipe.wav";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The same trim runs once on the file and once on the named pipe, and both must produce the
    // reference samples.
    for (const bool seekable : {true, false}) {
        const std::filesystem::path out = m_folder / (seekable ? "seeked.wav" : "read.wav");
        // Declared outside the inner block so the chain is destroyed before the feeder, whose
        // destructor lets cp go even if nothing opened the pipe.
        std::optional<PipeFeeder> feeder;
        if (!seekable)
            feeder.emplace(in, pipe);
        {
            ChainUnderTest chain(make_task({{seekable ? in.string() : pipe.string(), "wav"}, {out.string()}},
                                           {{"trim", "10", "5"}}));
            chain.build();
            // On a seekable input, optimize_trim moves the source to 10 s. On the pipe it stays at
            // 0, and trim must read and drop the first 10 s.
            optimize_trim(chain.chain, *chain.source);
            EXPECT_EQ(chain.source->position(), seekable ? 10.0 : 0.0);
            chain.flow();
            // 5 s at 8000 Hz is 40000 frames.
            EXPECT_EQ(chain.sink->frames_written, 8000u * 5);
            EXPECT_EQ(chain.sink->close(), SOX_SUCCESS);
        }
        EXPECT_TRUE(read_all_samples(out) == expected) << (seekable ? "seeked" : "read");
    }
}

// With the sink disabled, the flow still reads the source to its end but writes no frames. The
// file is still closed and ends up with no samples.
TEST_F(EffectsChainTest, APausedSinkDropsEverything)
{
    const std::string stereo = fixture("stereo.wav", "44100", "2");
    const std::string out = (m_folder / "out.wav").string();
    {
        ChainUnderTest chain(make_task({{stereo}, {out}}));
        chain.build();
        chain.sink->enabled = false;
        chain.flow();
        EXPECT_TRUE(chain.source->is_eof());
        EXPECT_EQ(chain.sink->frames_written, 0u);
        EXPECT_EQ(chain.sink->close(), SOX_SUCCESS);
    }
    EXPECT_TRUE(read_all_samples(out).empty());
}

// Writes to /dev/full fail, so the flow stops with an error before the source ends. Fewer than
// 132300 frames, the full 3 s at 44100 Hz, are written, and closing the sink also reports failure.
TEST_F(EffectsChainTest, AFullOutputEndsTheFlow)
{
    const std::string stereo = fixture("stereo.wav", "44100", "2");
    ChainUnderTest chain(make_task({{stereo}, {"/dev/full", "raw"}}));
    chain.build();
    EXPECT_NE(chain.flow(), SOX_SUCCESS);
    EXPECT_FALSE(chain.source->is_eof());
    EXPECT_LT(chain.sink->frames_written, 132300u);
    EXPECT_NE(chain.sink->close(), SOX_SUCCESS);
}

}  // namespace
