// The engine under bad input and faults, end to end through engine_cli: commands that would
// never end, full disks, inputs cut short, outputs it may not write, stop signals.
#include "engine_cli_output.h"
#include "support/process.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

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
        const ProcessResult result = run_process(argv, {.file_size = file_size, .seconds = run_bound_seconds});
        EXPECT_FALSE(result.timed_out) << commands.front();
        return last_block(result.output);
    }

    // The folder holds exactly these names (no temporary file left behind).
    void expect_only(const std::set<std::string>& names)
    {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.path()))
            found.insert(entry.path().filename().string());
        EXPECT_EQ(found, names);
    }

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
        {"edit " + input + " " + output + " speed 1e308", "status", "Failed in creating auto effect."},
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

}  // namespace
