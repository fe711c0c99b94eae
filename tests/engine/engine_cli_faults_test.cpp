// The engine under bad input and faults, end to end through engine_cli: commands that would
// never end, full disks, inputs cut short, outputs it may not write, stop signals.
#include "engine_cli_output.h"
#include "support/child_process.h"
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
#include <thread>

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
        const ProcessResult result = run_process(argv, {.file_size = file_size, .seconds = run_bound_seconds});
        EXPECT_FALSE(result.timed_out) << commands.front();
        return last_block(result.output);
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

    // The tool's command line, run as a user would run it: root may write anything, so the tool
    // then runs without that power.
    static std::vector<std::string> as_user(const std::vector<std::string>& commands)
    {
        std::vector<std::string> argv;
        if (getuid() == 0)
            argv = {"setpriv", "--bounding-set", "-dac_override"};
        argv.push_back(engine_cli());
        argv.insert(argv.end(), commands.begin(), commands.end());
        return argv;
    }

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
    // 3 kHz to 768 kHz: the largest upsampling a task takes; each step of its flow stays short.
    const auto input = m_folder / "in.wav";
    run_checked({"sox", "-D", "-n", "-r", "3000", "-c", "1", input.string(), "synth", "60", "whitenoise"});
    auto fields = run({"&edit " + quoted(input) + " -r 768000 " + quoted(m_folder / "out.wav"), "wait:1000", "reset"});
    EXPECT_EQ(fields["state"], "0");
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
    const ProcessResult result = run_process(as_user({"edit " + quoted(input) + " " + quoted(output)}), {.seconds = run_bound_seconds});
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(last_block(result.output)["status"], "Can not open " + output.string() + ".");
    EXPECT_TRUE(read_file(output) == "precious");
    EXPECT_EQ(std::filesystem::status(output).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    expect_only({"in.wav", "out.wav"});
}

TEST_F(EngineCliFaultsTest, ARefusedExportLeavesTheFolderAsItWas)
{
    // 800 s at 8 kHz: a small file, whose 699.1 s or more at 192 kHz in 8 channels of 32 bits
    // would make a WAV file larger than 4 GiB.
    const auto input = m_folder / "in.wav";
    run_checked({"sox", "-D", "-n", "-r", "8000", "-c", "1", "-b", "16", input.string(), "synth", "800", "sine", "440"});
    const auto locked = m_folder / "locked";
    std::filesystem::create_directory(locked);
    write_file(locked / "old.wav", "precious");
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

    const std::string wide = " -r 192000 -c 8 -b 32 ";
    const std::string too_large = "{} would be larger than 4 GiB, more than a WAV file can hold.";
    const std::string no_temporary = "Can't create a temporary file in " + locked.string() + ": Permission denied";
    struct Case {
        std::string name, options, effects, status;
        bool existing;   // the output exists (holding "precious") before the export
    };
    const Case cases[] = {
        {"weird.txt", " ", "", "Can not open {}.", false},
        {"weird.txt", " ", "", "Can not open {}.", true},
        {"big.wav", wide, "", too_large, false},
        {"big.wav", wide, " trim 10 900 fade q 2 900 2", too_large, true},   // the selection ends with the input
        {"locked/new.wav", " ", "", no_temporary, false},
        {"locked/old.wav", " ", "", no_temporary, true},
        {"big.wav", wide, " trim 0 1", "success", false},   // a selection that fits
    };
    for (const Case& c : cases) {
        const auto output = m_folder / c.name;
        if (c.existing && output.parent_path() != locked)
            write_file(output, "precious");
        std::string status = c.status;
        if (const std::size_t slot = status.find("{}"); slot != std::string::npos)
            status.replace(slot, 2, output.string());
        const ProcessResult result = run_process(as_user({"edit " + quoted(input) + c.options + quoted(output) + c.effects}),
                                                 {.seconds = run_bound_seconds});
        ASSERT_FALSE(result.timed_out) << c.name;
        EXPECT_EQ(last_block(result.output)["status"], status) << c.name;
        if (c.existing) {
            EXPECT_TRUE(read_file(output) == "precious") << c.name;
        } else {
            EXPECT_EQ(std::filesystem::exists(output), status == "success") << c.name;
        }
        if (output.parent_path() != locked)
            std::filesystem::remove(output);
    }
    expect_only({"in.wav", "locked"});
    std::set<std::string> in_locked;
    for (const auto& entry : std::filesystem::directory_iterator(locked))
        in_locked.insert(entry.path().filename().string());
    EXPECT_EQ(in_locked, std::set<std::string>{"old.wav"});
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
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
        const auto bound = std::chrono::steady_clock::now() + std::chrono::duration<double>(run_bound_seconds);
        while (names().size() < 3 && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(names().size(), 3u) << "no temporary file";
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
        {"-c 32", "out.m4a", 0, "Can not open {}."},   // more channels than the AAC encoder takes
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
