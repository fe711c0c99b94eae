// Inputs read through FFmpeg where the system gets in the way, end to end through engine_cli: no
// /proc to reopen the file through, a medium that goes away while the file is read.
#include "engine_cli_output.h"
#include "support/preload.h"
#include "support/process.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

namespace {

// The tool runs under the leak checker in the test build: SoX's own leaks are not ours.
const ScopedEnv library_leaks("LSAN_OPTIONS", "suppressions=" CUT_SOURCE_DIR "/tests/engine/lsan_library_leaks.txt");

class EngineCliFfmpegInputTest : public ::testing::Test {
protected:
    // 300 s of a tone at 8 kHz in mono, in the container that the name's extension gives.
    std::filesystem::path tone(const std::string& name)
    {
        const auto wav = m_folder / "tone.wav";
        if (!std::filesystem::exists(wav))
            run_checked({"sox", "-D", "-n", "-r", "8000", "-c", "1", "-b", "16", wav.string(), "synth", "300", "sine",
                         "440", "vol", "0.5"});
        const auto path = m_folder / name;
        run_checked({"ffmpeg", "-v", "error", "-i", wav.string(), path.string()});
        return path;
    }

    static std::string quoted(const std::filesystem::path& path) { return std::string("\"").append(path.string()).append("\""); }

    std::set<std::string> names() const
    {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.path()))
            found.insert(entry.path().filename().string());
        return found;
    }

    TempFolder m_folder;
};

double seconds_of(const std::filesystem::path& file)
{
    return std::stod(run_checked({"soxi", "-D", file.string()}));
}

TEST_F(EngineCliFfmpegInputTest, InputsOpenWhereTheToolSeesNoProc)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "hiding /proc takes a private mount namespace, which only root may make here";
    // In a private mount namespace an empty folder is mounted over the shell's /proc/<pid>/fd,
    // and the tool takes the shell's process over: its /proc/self/fd is empty, as in a chroot
    // without /proc, while the rest of /proc stays for the sanitizers.
    const std::vector<std::string> without_proc{"unshare", "-m", "sh", "-c", "mount -t tmpfs none /proc/$$/fd && exec \"$@\"", "sh"};
    std::vector<std::string> probe = without_proc;
    probe.insert(probe.end(), {"ls", "-A", "/proc/self/fd"});
    const ProcessResult hidden = run_process(probe);
    if (hidden.exit_code != 0)
        GTEST_SKIP() << "no private mount namespace here: unshare -m or mount was refused";
    ASSERT_EQ(hidden.output, "") << "/proc/self/fd is not hidden";

    const auto output = m_folder / "out.wav";
    for (const std::string name : {"in.m4a", "in.mp4", "in.mkv"}) {
        const auto input = tone(name);
        std::vector<std::string> argv = without_proc;
        argv.insert(argv.end(), {engine_cli(), "analyze " + quoted(input) + " 0 0 670",
                                 "edit " + quoted(input) + " " + quoted(output) + " trim 10 20"});
        const auto answers = blocks(run_process(argv).output);
        ASSERT_EQ(answers.size(), 2u) << name;
        EXPECT_EQ(answers[0].at("status"), "success") << name;
        EXPECT_NEAR(std::stod(answers[0].at("duration")), 300, 0.1) << name;
        ASSERT_EQ(answers[1].at("status"), "success") << name;
        EXPECT_NEAR(seconds_of(output), 20, 0.001) << name;
    }
}

TEST_F(EngineCliFfmpegInputTest, AnInputWhoseReadsFailMidwayFailsTheExportAndKeepsTheOldFile)
{
    // The reads of the input fail once a third of its bytes has been read, about 100 s into it:
    // before the end of the whole file and of a selection of 200 s alike.
    std::string sanitizer_options = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    sanitizer_options += ":verify_asan_link_order=0";   // the preloaded library comes first
    const auto output = m_folder / "out.wav";
    std::set<std::string> kept{"tone.wav", "out.wav"};
    for (const std::string name : {"in.m4a", "in.mp4", "in.mkv", "in.avi"}) {
        const auto input = tone(name);
        kept.insert(name);
        for (const std::string effects : {"", " trim 0 200"}) {
            write_file(output, "precious");
            std::vector<std::string> command{"env"};
            for (std::string& setting : preload_settings(READ_FAULT))
                command.push_back(std::move(setting));
            command.insert(command.end(),
                           {"CUT_READ_FAULT_FILE=" + input.string(),
                            "CUT_READ_FAULT_AFTER=" + std::to_string(std::filesystem::file_size(input) / 3),
                            "ASAN_OPTIONS=" + sanitizer_options, engine_cli(),
                            "edit " + quoted(input) + " " + quoted(output) + effects});
            const ProcessResult result = run_process(command);
            EXPECT_EQ(last_block(result.output)["status"], "Failed in reading the input file.") << name << effects;
            EXPECT_TRUE(read_file(output) == "precious") << name << effects;
        }
    }
    EXPECT_EQ(names(), kept) << "a temporary file stayed";
}

}  // namespace
