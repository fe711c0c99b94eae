// The engine under bad input and faults, end to end through engine_cli: commands that would
// never end, full disks, inputs cut short, outputs it may not write, stop signals.
#include "engine_cli_output.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/log_entries.h"
#include "support/process.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>

namespace {

// The tool runs under the leak checker in the test build: SoX's own leaks are not ours.
const ScopedEnv library_leaks("LSAN_OPTIONS", "suppressions=" CUT_SOURCE_DIR "/tests/engine/lsan_library_leaks.txt");

// Far more than any of these runs needs; a run that takes longer hangs.
constexpr double run_bound_seconds = 240;

class EngineCliFaultsTest : public ::testing::Test {
protected:
    std::filesystem::path sound(const std::string& name, const std::string& seconds, const std::string& kind)
    {
        const auto path = m_folder / name;
        run_checked({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", path.string(), "synth", seconds, kind,
                     "vol", "0.5"});
        return path;
    }

    // Runs the commands, bounded; fails the test when the run hangs.
    std::map<std::string, std::string> run(const std::vector<std::string>& commands, std::uint64_t file_size = 0)
    {
        std::vector<std::string> argv{engine_cli()};
        argv.insert(argv.end(), commands.begin(), commands.end());
        return last_block(run_process(argv, {.file_size = file_size, .seconds = run_bound_seconds}).output);
    }

    std::set<std::string> names() const
    {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.path()))
            found.insert(entry.path().filename().string());
        return found;
    }

    // The folder holds exactly these names (no temporary file left behind).
    void expect_only(const std::set<std::string>& expected) { EXPECT_EQ(names(), expected); }

    std::string quoted(const std::filesystem::path& path) const { return "\"" + path.string() + "\""; }

    TempFolder m_folder;
};

TEST_F(EngineCliFaultsTest, AFullDiskFailsEveryFormatAndKeepsTheOldFile)
{
    // Noise does not compress: every format writes well past the limit.
    const std::string input = quoted(sound("in.wav", "8", "whitenoise"));
    for (const std::string name : {"out.ogg", "out.mp3", "out.wav", "out.flac", "out.m4r"}) {
        const auto output = m_folder / name;
        write_file(output, "precious");
        auto fields = run({"edit " + input + " " + quoted(output)}, 20000);
        EXPECT_EQ(fields["status"], "Failed in writing the output file.") << name;
        EXPECT_TRUE(read_file(output) == "precious") << name;
        std::filesystem::remove(output);
    }
    expect_only({"in.wav"});
}

TEST_F(EngineCliFaultsTest, RatesAndEffectsThatWouldNeverEndAreRefused)
{
    const std::string input = quoted(sound("in.wav", "1", "sine"));
    const std::string output = quoted(m_folder / "out.wav");
    struct Case {
        std::string command, field, expected;
    };
    const Case cases[] = {
        {"edit " + input + " -r 4294967295 " + output, "answer", "error: Rate value '4294967295' is not a positive number"},
        {"edit " + input + " -r 1e9 " + output, "answer", "error: Rate value '1e9' is not a positive number"},
        {"edit -r 0.001 " + input + " " + output, "answer", "error: Rate value '0.001' is not a positive number"},
        {"edit " + input + " -c 4096 " + output, "answer", "error: Channels value '4096' is not a positive integer"},
        {"edit " + input + " " + output + " tempo", "status", "invaild effect parameters"},
        {"edit " + input + " " + output + " speed 1e308", "status", "Failed in creating filter."},
        {"edit " + input + " " + output + " rate 1e9", "status", "Failed in creating filter."},
    };
    for (const Case& c : cases) {
        auto fields = run({c.command});
        EXPECT_EQ(fields[c.field], c.expected) << c.command;
        EXPECT_EQ(fields["state"], "0") << c.command;
    }
    expect_only({"in.wav"});
}

TEST_F(EngineCliFaultsTest, AStopEndsTheLargestResamplingThatIsAccepted)
{
    // 3 kHz to 768 kHz: the largest upsampling a task takes; each step of its flow stays short,
    // so that a stop (the reset that a stop signal sends) in the middle of it ends it.
    const auto input = m_folder / "in.wav";
    run_checked({"sox", "-D", "-n", "-r", "3000", "-c", "1", input.string(), "synth", "60", "whitenoise"});
    const pid_t pid = start_process({engine_cli(), "edit " + quoted(input) + " -r 768000 " + quoted(m_folder / "out.wav")});
    ASSERT_GT(pid, 0);
    // In the middle: resampled samples have reached the temporary output.
    const bool running = eventually(
        [&] {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(m_folder.path(), error))
                if (entry.path().filename() != "in.wav" && entry.file_size(error) > 65536 && !error)
                    return true;
            return false;
        },
        std::chrono::seconds(static_cast<int>(run_bound_seconds)));
    kill(pid, SIGTERM);
    EXPECT_TRUE(running) << "no resampled samples reached the temporary output";
    EXPECT_EQ(wait_for_process(pid), 128 + SIGTERM) << "the stop did not end the task";
    expect_only({"in.wav"});
}

TEST_F(EngineCliFaultsTest, AnInputThatEndsTooSoonFailsAndKeepsTheOldFile)
{
    // 60 s announced, 34 s left: a file cut short while it was read.
    const auto whole = m_folder / "whole.wav";
    run_checked({"sox", "-D", "-n", "-r", "8000", "-c", "1", "-b", "16", whole.string(), "synth", "60", "sine", "440"});
    const std::string bytes = read_file(whole);
    write_file(m_folder / "cut.wav", bytes.substr(0, 44 + 34 * 8000 * 2));
    // An MP3 whose announced length is an estimate a frame too long.
    const auto mp3 = m_folder / "song.mp3";
    run_checked({"sox", "-D", "-n", "-r", "44100", "-c", "2", mp3.string(), "synth", "5", "sine", "440", "vol", "0.5"});

    const std::string ended = "The input file ended sooner than expected.";
    const std::string nothing = "Nothing was written to the output file.";
    const std::pair<std::string, std::string> cases[] = {
        {"cut.wav trim 0 600", ended},
        {"cut.wav trim 40 10", ended},
        {"cut.wav", ended},
        {"whole.wav trim 100 10", nothing},
        {"cut.wav trim 0 34", "success"},
        {"whole.wav trim 55 10", "success"},
        {"song.mp3", "success"},
        {"song.mp3 trim 0 5", "success"},
    };
    const auto output = m_folder / "out.wav";
    for (const auto& [command, status] : cases) {
        write_file(output, "precious");
        const std::size_t blank = command.find(' ');
        const std::string input = command.substr(0, blank);
        const std::string effects = blank == std::string::npos ? "" : command.substr(blank);
        auto fields = run({"edit " + quoted(m_folder / input) + " " + quoted(output) + effects});
        EXPECT_EQ(fields["status"], status) << command;
        if (status != "success") {
            EXPECT_TRUE(read_file(output) == "precious") << command;
        }
    }
    expect_only({"whole.wav", "cut.wav", "song.mp3", "out.wav"});
}

TEST_F(EngineCliFaultsTest, AWriteProtectedOutputIsRefusedAndKept)
{
    const auto input = sound("in.wav", "1", "sine");
    const auto output = m_folder / "out.wav";
    write_file(output, "precious");
    std::filesystem::permissions(output, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
    // Root may write anything: the tool then runs without that power, as a user would.
    std::vector<std::string> argv;
    if (getuid() == 0)
        argv = {"setpriv", "--bounding-set", "-dac_override"};
    argv.insert(argv.end(), {engine_cli(), "edit " + quoted(input) + " " + quoted(output)});
    const ProcessResult result = run_process(argv, {.seconds = run_bound_seconds});
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(last_block(result.output)["status"], "Can not open " + output.string() + ".");
    EXPECT_TRUE(read_file(output) == "precious");
    EXPECT_EQ(std::filesystem::status(output).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    expect_only({"in.wav", "out.wav"});
}

TEST_F(EngineCliFaultsTest, AStopSignalResetsTheTaskAndRemovesItsTemporaryFile)
{
    // The input is a FIFO that nobody writes: the edit waits with its temporary file made.
    const auto fifo = m_folder / "in.wav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto output = m_folder / "out.wav";
    write_file(output, "precious");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const pid_t pid = start_process({engine_cli(), "edit " + quoted(fifo) + " " + quoted(output)});
        ASSERT_GT(pid, 0);
        const bool waiting = eventually([&] { return names().size() == 3; }, std::chrono::seconds(static_cast<int>(run_bound_seconds)));
        if (!waiting)
            kill(pid, SIGKILL);
        ASSERT_TRUE(waiting) << "no temporary file";
        kill(pid, signal);
        EXPECT_EQ(wait_for_process(pid), 128 + signal);
        EXPECT_TRUE(read_file(output) == "precious") << signal;
        expect_only({"in.wav", "out.wav"});
    }
}

TEST_F(EngineCliFaultsTest, FailuresNameTheUsersOutputNotTheTemporaryFile)
{
    const std::string input = quoted(sound("in.wav", "8", "whitenoise"));
    const TempFolder logs;
    const auto log = logs / "log.txt";
    struct Case {
        std::string options, name;
        std::uint64_t file_size;
        std::string status;
    };
    const Case cases[] = {
        {"-C 1e9", "out.ogg", 0, "Can not open {}."},
        {"-c 32", "out.mp3", 0, "Can not open {}."},
        {"-r 7", "ring.m4r", 0, "Can not open {}."},
        {"", "full.ogg", 20000, "Failed in writing the output file."},
    };
    for (const Case& c : cases) {
        const std::string output = (m_folder / c.name).string();
        std::vector<std::string> argv{engine_cli(), "--log", log.string(), "edit " + input + " " + c.options + " " + quoted(output)};
        const ProcessResult result = run_process(argv, {.file_size = c.file_size, .seconds = run_bound_seconds});
        std::string status = c.status;
        if (const std::size_t slot = status.find("{}"); slot != std::string::npos)
            status.replace(slot, 2, output);
        EXPECT_EQ(last_block(result.output)["status"], status) << c.name;
        // Only SoX's own report of the file it could not open may name the temporary file.
        bool write_error_logged = false;
        for (const std::string& entry : read_log_entries(log)) {
            if (!entry.starts_with("can't open output file")) {
                EXPECT_EQ(entry.find("vlcuttemp"), std::string::npos) << entry;
            }
            write_error_logged = write_error_logged || entry.starts_with("'" + output + "' error writing output file");
        }
        EXPECT_EQ(write_error_logged, c.file_size != 0) << c.name;
    }
    expect_only({"in.wav"});
}

}  // namespace
