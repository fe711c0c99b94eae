#include "engine/tasks/task_manager.h"

#include "base/text_convert.h"
#include "base/vl_error.h"
#include "engine/io/file_source.h"
#include "platform/audio/fake_audio_backend.h"
#include "support/eventually.h"
#include "support/process.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Waits until the engine is idle again, asking for its progress and position meanwhile as the
// program's timers do; false, with the test failed, when it was not within a minute.
bool wait_idle(TaskManager& engine)
{
    const bool idle = eventually([&] {
        engine.current_progress();
        engine.current_play_position();
        return engine.state() == TaskManager::idle;
    });
    EXPECT_TRUE(idle) << "the engine is still busy (state " << engine.state() << ")";
    return idle;
}

std::wstring quoted(const std::filesystem::path& path)
{
    return L"\"" + narrow_to_wide(path.string()) + L"\"";
}

class TaskManagerTest : public ::testing::Test {
protected:
    // A tone of the given seconds at 44.1 kHz stereo, 16 bits.
    std::filesystem::path tone(const std::string& name, const std::string& seconds)
    {
        const auto path = m_folder / name;
        run_checked({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", path.string(), "synth", seconds, "sine",
                     "440", "vol", "0.5"});
        return path;
    }

    int run(const std::wstring& line)
    {
        const int answer = m_engine.execute(line);
        wait_idle(m_engine);
        return answer;
    }

    TempFolder m_folder;
    TaskManager m_engine;
};

TEST_F(TaskManagerTest, AnswersCommandsByWordAndState)
{
    const std::pair<std::wstring, int> idle_answers[] = {
        {L"reset", 0}, {L"RESET", 0}, {L"resetting", 0}, {L" reset", 2}, {L"pause", 0}, {L"resume", 0},
        {L"sleep", 0}, {L"wakeup", 0}, {L"adjust 3", 0}, {L"seek 1", 2}, {L"", 2}, {L"bogus", 2},
    };
    for (const auto& [line, answer] : idle_answers)
        EXPECT_EQ(m_engine.execute(line), answer) << wide_to_narrow(line);
    EXPECT_EQ(m_engine.state(), TaskManager::idle);
    EXPECT_THROW(m_engine.execute(L"play"), vl_error);
    EXPECT_EQ(m_engine.state(), TaskManager::idle);
}

TEST_F(TaskManagerTest, ResetEndsATaskBlockedOnItsInputAndTheEngineIsBusyMeanwhile)
{
    // The FIFO is held open by the test and never written: the task waits in its first read.
    const auto fifo = m_folder / "held.wav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto output = m_folder / "out.wav";
    write_file(output, "precious");
    ASSERT_EQ(m_engine.execute(L"edit " + quoted(fifo) + L" " + quoted(output)), 0);
    // Opened for writing once the task has opened it for reading.
    int writer = -1;
    ASSERT_TRUE(eventually([&] { return (writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }))
        << "the task never opened its input";
    EXPECT_EQ(m_engine.state(), TaskManager::editing);
    for (const wchar_t* line : {L"analyze \"x\" 0 0 10", L"play \"x\"", L"seek 1", L"bogus"})
        EXPECT_EQ(m_engine.execute(line), 1) << wide_to_narrow(line);
    EXPECT_EQ(m_engine.execute(L"reset"), 0);
    EXPECT_EQ(m_engine.state(), TaskManager::idle);
    close(writer);
    EXPECT_TRUE(m_engine.last_task_stopped());
    EXPECT_EQ(TaskManager::status_text(), L"success");
    EXPECT_EQ(read_file(output), "precious");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.path()), {}), 2) << "no temporary file";
}

TEST_F(TaskManagerTest, AnalysisResultsStayUntilTheNextSession)
{
    const auto file = tone("a b.wav", "2");
    EXPECT_EQ(run(L"analyze " + quoted(file) + L" 0 0 670"), 0);
    EXPECT_EQ(TaskManager::status_text(), L"success");
    EXPECT_DOUBLE_EQ(m_engine.current_duration(), 2.0);
    EXPECT_DOUBLE_EQ(m_engine.current_progress(), 1.0);
    EXPECT_EQ(m_engine.current_waveform().size(), 670u);
    EXPECT_EQ(m_engine.current_waveform().size(), 670u);

    const ScopedEnv driver("AUDIODRIVER", "null");
    const ScopedEnv device("AUDIODEV", "-");
    EXPECT_EQ(run(L"play " + quoted(file)), 0);
    EXPECT_TRUE(m_engine.current_waveform().empty());
    EXPECT_DOUBLE_EQ(m_engine.current_progress(), 0.0);
}

TEST_F(TaskManagerTest, EditProgressIsMeasuredAgainstTheFirstTrimsLength)
{
    const auto input = tone("in trim 1 2.wav", "40");
    struct Case {
        std::wstring effects;
        double progress;
    };
    const Case cases[] = {
        {L"trim 12.5 30", 27.5 / 30},  // the file ends 27.5 s in
        {L"trim 0:10 0:20", 1.0},
        {L"fade 1", 0.0},
        {L"trim 35 10", 0.5},        // the file ends 5 s in
        {L"trim 0 4 trim 0 1", 0.25},  // the first trim counts
        {L"trim 10", 0.0},
    };
    for (const Case& c : cases) {
        const auto output = m_folder / "out.wav";
        EXPECT_EQ(run(L"edit " + quoted(input) + L" " + quoted(output) + L" " + c.effects), 0);
        EXPECT_EQ(TaskManager::status_text(), L"success") << wide_to_narrow(c.effects);
        EXPECT_NEAR(m_engine.current_progress(), c.progress, 1e-3) << wide_to_narrow(c.effects);
    }
}

TEST_F(TaskManagerTest, EditReplacesTheOutputOnlyWhenItSucceeded)
{
    const auto input = tone("in.wav", "10");
    const auto output = m_folder / "out.wav";
    write_file(output, "precious");
    // Links planted where a fixed temporary name would be are never followed.
    const auto target = m_folder / "target";
    write_file(target, "untouched");
    for (const auto& link : {m_folder / "vlcuttemp.wav", m_folder / "vlcuttemp.000"})
        std::filesystem::create_symlink(target, link);

    {
        // A file size limit makes the write fail part way.
        signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limit = old;
        limit.rlim_cur = 100000;
        setrlimit(RLIMIT_FSIZE, &limit);
        EXPECT_EQ(run(L"edit " + quoted(input) + L" " + quoted(output)), 0);
        setrlimit(RLIMIT_FSIZE, &old);
    }
    EXPECT_NE(TaskManager::status_text(), L"success");
    EXPECT_EQ(read_file(output), "precious");

    EXPECT_EQ(run(L"edit " + quoted(input) + L" " + quoted(output) + L" trim 1 2"), 0);
    EXPECT_EQ(TaskManager::status_text(), L"success");
    EXPECT_EQ(run_checked({"soxi", "-s", output.string()}), "88200\n");
    EXPECT_EQ(read_file(target), "untouched");
    std::size_t temporaries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.path()))
        temporaries += entry.path().filename().string().starts_with("vlcuttemp") && !entry.is_symlink();
    EXPECT_EQ(temporaries, 0u);
}

TEST_F(TaskManagerTest, FailedTaskReportsAndReturnsToIdle)
{
    const auto output = m_folder / "out.wav";
    EXPECT_EQ(run(L"edit " + quoted(m_folder / "missing.wav") + L" " + quoted(output)), 0);
    EXPECT_NE(TaskManager::status_text().find(L"missing.wav"), std::wstring::npos);
    EXPECT_FALSE(std::filesystem::exists(output));
    const auto input = tone("in.wav", "1");
    EXPECT_EQ(run(L"edit " + quoted(input) + L" " + quoted(output) + L" vol x"), 0);
    EXPECT_EQ(TaskManager::status_text(), L"invaild effect parameters");
    audio::FakeAudioBackend no_devices;
    EXPECT_EQ(run(L"record " + quoted(output)), 0);
    EXPECT_EQ(TaskManager::status_text(), L"Device is not available");
}

}  // namespace

namespace {

// Playback goes to a FIFO that the test holds open and reads. SoX opens the device for reading
// and writing, which never waits for a reader, so the task starts its flow at once; the pipe is
// cut to one page, so the task's first write stops inside its first buffer until the test reads
// on. Commands sent after the first read therefore reach a task that is known to be writing its
// first buffer: they take effect at the next step of the flow, whatever the machine's load.
class PlaybackControlTest : public TaskManagerTest {
protected:
    void SetUp() override
    {
        // 3 s of tone, then 2 s of digital silence.
        const auto tone = m_folder / "tone.wav", silence = m_folder / "silence.wav";
        run_checked({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", tone.string(), "synth", "3", "sine",
                     "440", "vol", "0.5"});
        run_checked({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", silence.string(), "trim", "0", "2"});
        run_checked({"sox", tone.string(), silence.string(), m_input.string()});
        ASSERT_EQ(mkfifo(m_device.c_str(), 0600), 0);
        m_pipe = open(m_device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(m_pipe, 0);
        const int page = fcntl(m_pipe, F_SETPIPE_SZ, 4096);
        ASSERT_GT(page, 0);
        ASSERT_LT(static_cast<std::size_t>(page), one_buffer) << "the first write would not wait";
    }

    void TearDown() override
    {
        if (m_pipe >= 0)
            close(m_pipe);
    }

    void play()
    {
        m_played.clear();
        ASSERT_EQ(m_engine.execute(L"play " + quoted(m_input)), 0);
    }

    // Reads one piece of what the device holds; false when it holds nothing.
    bool read_some()
    {
        char bytes[4096];
        const ssize_t n = read(m_pipe, bytes, sizeof bytes);
        if (n > 0)
            m_played.append(bytes, static_cast<std::size_t>(n));
        return n > 0;
    }

    // Reads what the device holds now.
    void read_what_is_there()
    {
        while (read_some()) {
        }
    }

    // Reads what the task writes until the condition holds, checked after each piece; false, with
    // the test failed, when it did not within the bound.
    bool read_until(const std::function<bool()>& condition, const char* what)
    {
        const bool held = eventually([&] {
            while (read_some()) {
                if (condition())
                    return true;
            }
            return condition();
        });
        EXPECT_TRUE(held) << what;
        return held;
    }

    // Reads the task's first page: the task is then inside the write of its first buffer, and
    // stays there until the test reads on.
    bool read_first_page()
    {
        return read_until([&] { return !m_played.empty(); }, "the task wrote nothing");
    }

    // Everything played once the task has ended (reset when it does not end).
    const std::string& played_after_the_end()
    {
        if (!read_until([&] { return m_engine.state() == TaskManager::idle; }, "the task did not end"))
            m_engine.execute(L"reset");
        read_what_is_there();   // what the task wrote just before it ended
        EXPECT_EQ(TaskManager::status_text(), L"success");
        return m_played;
    }

    static bool silent(const std::string& bytes, std::size_t from_frame)
    {
        return bytes.find_first_not_of('\0', from_frame * 4) == std::string::npos;
    }

    static constexpr std::size_t frame_bytes = 4;
    // The bytes of one buffer of the flow, as the task reads 16-bit stereo at 44.1 kHz.
    const std::size_t one_buffer = task_buffer_size(44100, 2) * 2;

    std::filesystem::path m_input = m_folder / "in.wav";
    std::filesystem::path m_device = m_folder / "device.raw";
    ScopedEnv m_driver{"AUDIODRIVER", "raw"};
    ScopedEnv m_device_env{"AUDIODEV", m_device.string()};
    int m_pipe = -1;
    std::string m_played;
};

TEST_F(PlaybackControlTest, SleepHoldsTheFlowAdjustMovesTheInputWakeupGoesOn)
{
    play();
    ASSERT_TRUE(read_first_page());
    EXPECT_EQ(m_engine.execute(L"sleep"), 0);
    EXPECT_EQ(m_engine.execute(L"adjust 3"), 0);
    // The first buffer goes out; then the flow seeks to 3 s and sleeps.
    read_until([&] { return m_engine.current_play_position() == 3.0; }, "no seek to 3 s while asleep");
    // A short hold: nothing more is written, the position stays where the seek put it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    read_what_is_there();
    EXPECT_EQ(m_played.size(), one_buffer) << "asleep after the first buffer";
    EXPECT_EQ(m_engine.current_play_position(), 3.0) << "asleep after the seek";
    EXPECT_EQ(m_engine.state(), TaskManager::playing);

    EXPECT_EQ(m_engine.execute(L"wakeup"), 0);
    const std::string& bytes = played_after_the_end();
    // The first buffer of tone, then the silent end from 3 s on.
    EXPECT_EQ(bytes.size(), one_buffer + 2u * 44100 * frame_bytes);
    EXPECT_FALSE(silent(bytes.substr(0, one_buffer), 0)) << "the first buffer is tone";
    EXPECT_TRUE(silent(bytes, one_buffer / frame_bytes));
    EXPECT_DOUBLE_EQ(m_engine.current_play_position(), 5.0);
}

TEST_F(PlaybackControlTest, PauseDiscardsTheOutputAndResumeWritesAgain)
{
    play();
    ASSERT_TRUE(read_first_page());
    EXPECT_EQ(m_engine.execute(L"pause"), 0);
    // The buffer being written goes out whole; everything after it is dropped.
    EXPECT_EQ(played_after_the_end().size(), one_buffer);
    EXPECT_DOUBLE_EQ(m_engine.current_play_position(), 5.0) << "the input was read to its end";

    play();
    ASSERT_TRUE(read_first_page());
    EXPECT_EQ(m_engine.execute(L"pause"), 0);
    EXPECT_EQ(m_engine.execute(L"resume"), 0);
    EXPECT_EQ(played_after_the_end().size(), 5u * 44100 * frame_bytes);
}

TEST_F(PlaybackControlTest, ResetDuringSleepEndsAtOnceAndANegativeAdjustCancels)
{
    play();
    ASSERT_TRUE(read_first_page());
    EXPECT_EQ(m_engine.execute(L"sleep"), 0);
    EXPECT_EQ(m_engine.execute(L"adjust 3"), 0);
    EXPECT_EQ(m_engine.execute(L"adjust -1"), 0);
    // Once the first buffer is out, a short hold: the task stays asleep, and does not seek.
    read_until([&] { return m_played.size() == one_buffer; }, "the first buffer did not go out");
    const double asleep_at = m_engine.current_play_position();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    read_what_is_there();
    EXPECT_EQ(m_played.size(), one_buffer) << "asleep";
    EXPECT_DOUBLE_EQ(asleep_at, static_cast<double>(one_buffer / frame_bytes) / 44100) << "no seek";
    EXPECT_EQ(m_engine.current_play_position(), asleep_at) << "asleep";
    EXPECT_EQ(m_engine.execute(L"reset"), 0);
    EXPECT_EQ(m_engine.state(), TaskManager::idle);
    EXPECT_TRUE(m_engine.last_task_stopped());
    read_what_is_there();
    EXPECT_EQ(m_played.size(), one_buffer) << "nothing after the reset";
}

}  // namespace
