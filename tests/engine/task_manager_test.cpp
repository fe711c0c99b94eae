#include "engine/tasks/task_manager.h"

#include "base/text_convert.h"
#include "base/vl_error.h"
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

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

namespace {

// Waits until the engine is idle again; false, with the test failed, when it was not within a
// minute.
bool wait_idle(TaskManager& engine)
{
    const bool idle = eventually([&] { return engine.state() == TaskManager::idle; });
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

// Playback goes to a FIFO read by the test: opening it waits for the reader, so the commands
// sent before the reader starts are in place before the first step of the flow.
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
    }

    // Reads everything played, as 16-bit stereo frames; m_opened tells once the task has
    // opened the device.
    std::future<std::string> start_listening()
    {
        m_opened = false;
        return std::async(std::launch::async, [this] {
            std::ifstream device(m_device, std::ios::binary);
            m_opened = true;
            std::ostringstream bytes;
            bytes << device.rdbuf();
            return bytes.str();
        });
    }

    // Waits until the task has opened the device; false, with the test failed, when it did not.
    bool device_opened()
    {
        const bool opened = eventually([&] { return m_opened.load(); });
        EXPECT_TRUE(opened) << "the task never opened the device";
        return opened;
    }

    // What was played once the task has ended. A task that never opened the device leaves the
    // listener waiting for a writer: it is let go, and the test fails on the status text. A task
    // that does not end is reset.
    std::string played_after_the_end(std::future<std::string>& listener)
    {
        if (!wait_idle(m_engine))
            m_engine.execute(L"reset");
        EXPECT_EQ(TaskManager::status_text(), L"success");
        return read_played(listener);
    }

    // What the listener read once the device was closed. A listener still waiting to open the
    // device (the task never opened it, or the listener's thread had not yet reached its open)
    // is let go by a writer that opens and closes it, tried until the listener has finished.
    std::string read_played(std::future<std::string>& listener)
    {
        const bool finished = eventually(
            [&] {
                const int writer = open(m_device.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    close(writer);
                return listener.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready;
            },
            std::chrono::minutes(1));
        EXPECT_TRUE(finished) << "the device was never closed";
        return listener.get();
    }

    void play() { ASSERT_EQ(m_engine.execute(L"play " + quoted(m_input)), 0); }

    static bool silent(const std::string& bytes, std::size_t from_frame)
    {
        return bytes.find_first_not_of('\0', from_frame * 4) == std::string::npos;
    }

    std::filesystem::path m_input = m_folder / "in.wav";
    std::filesystem::path m_device = m_folder / "device.raw";
    ScopedEnv m_driver{"AUDIODRIVER", "raw"};
    ScopedEnv m_device_env{"AUDIODEV", m_device.string()};
    std::atomic<bool> m_opened{false};
};

TEST_F(PlaybackControlTest, SleepHoldsTheFlowAdjustMovesTheInputWakeupGoesOn)
{
    play();
    EXPECT_EQ(m_engine.execute(L"sleep"), 0);
    EXPECT_EQ(m_engine.execute(L"adjust 3"), 0);
    std::future<std::string> played = start_listening();
    EXPECT_TRUE(eventually([&] { return m_engine.current_play_position() == 3.0; })) << "no seek to 3 s while asleep";
    // A short hold: the position stays where the seek put it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_engine.current_play_position(), 3.0) << "asleep after the seek";
    EXPECT_EQ(m_engine.state(), TaskManager::playing);

    EXPECT_EQ(m_engine.execute(L"wakeup"), 0);
    const std::string bytes = played_after_the_end(played);
    // The seek came before the first read: only the silent end from 3 s on was played.
    EXPECT_EQ(bytes.size(), 2u * 44100 * 4);
    EXPECT_TRUE(silent(bytes, 0));
    EXPECT_DOUBLE_EQ(m_engine.current_play_position(), 5.0);
}

TEST_F(PlaybackControlTest, PauseDiscardsTheOutputAndResumeWritesAgain)
{
    play();
    EXPECT_EQ(m_engine.execute(L"pause"), 0);
    std::future<std::string> played = start_listening();
    EXPECT_EQ(played_after_the_end(played).size(), 0u);
    EXPECT_DOUBLE_EQ(m_engine.current_play_position(), 5.0) << "the input was read to its end";

    play();
    EXPECT_EQ(m_engine.execute(L"pause"), 0);
    EXPECT_EQ(m_engine.execute(L"resume"), 0);
    played = start_listening();
    EXPECT_EQ(played_after_the_end(played).size(), 5u * 44100 * 4);
}

TEST_F(PlaybackControlTest, ResetDuringSleepEndsAtOnceAndANegativeAdjustCancels)
{
    play();
    EXPECT_EQ(m_engine.execute(L"sleep"), 0);
    EXPECT_EQ(m_engine.execute(L"adjust 3"), 0);
    EXPECT_EQ(m_engine.execute(L"adjust -1"), 0);
    std::future<std::string> played = start_listening();
    // Once the task runs (its device open), a short hold: it stays asleep, and does not seek.
    device_opened();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_engine.current_play_position(), 0.0) << "asleep, and no seek";
    EXPECT_EQ(m_engine.execute(L"reset"), 0);
    EXPECT_EQ(m_engine.state(), TaskManager::idle);
    EXPECT_TRUE(m_engine.last_task_stopped());
    EXPECT_EQ(read_played(played).size(), 0u);
}

}  // namespace
