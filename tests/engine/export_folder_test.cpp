// An export's temporary file under what may happen while the export writes, end to end through
// engine_cli in every format the program writes: the output's folder renamed, the process
// killed. The export is held mid-write by its input, a FIFO that the test feeds.
#include "engine_cli_output.h"
#include "held_fifo.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/open_files.h"
#include "support/process.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <set>

namespace {

// The tool runs under the leak checker in the test build: SoX's own leaks are not ours.
const ScopedEnv library_leaks("LSAN_OPTIONS", "suppressions=" CUT_SOURCE_DIR "/tests/engine/lsan_library_leaks.txt");

constexpr std::chrono::minutes run_bound(4);

const std::string outputs[] = {"keep.wav", "keep.mp3", "keep.ogg", "keep.flac", "keep.m4r"};

std::set<std::string> names_in(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class ExportFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto tone = m_inputs / "tone.wav";
        run_checked({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", tone.string(), "synth", "20", "sine",
                     "440", "vol", "0.5"});
        m_input = read_file(tone);
        std::filesystem::create_directory(m_folder / "d");
    }

    // Starts the export of the input, fed through a FIFO, to d/<name> (holding "precious"), and
    // feeds it until the export has written into its temporary file; the rest is left to give.
    // Returns the export's process, or -1 with the test failed when it never wrote.
    pid_t start_export(HeldFifo& input, const std::string& name, std::size_t& given)
    {
        write_file(m_folder / "d" / name, "precious");
        const std::string command =
            "edit \"" + (m_inputs / "in.wav").string() + "\" \"" + (m_folder / "d" / name).string() + "\"";
        const pid_t pid = start_process({engine_cli(), command}, m_inputs / "printed.txt");
        if (!input.ready() || pid < 0) {
            ADD_FAILURE() << name << ": no export";
            stop_process(pid);
            return -1;
        }
        given = input.give(m_input, [&] { return largest_file_open_in(pid, m_folder / "d") > 0; });
        if (largest_file_open_in(pid, m_folder / "d") > 0)
            return pid;
        ADD_FAILURE() << name << ": the export never wrote";
        stop_process(pid);
        return -1;
    }

    TempFolder m_folder;   // the output's folder d and nothing else
    TempFolder m_inputs;
    std::string m_input;
};

TEST_F(ExportFolderTest, AnExportWhoseFolderIsRenamedFailsSayingSoAndLeavesNothingThere)
{
    for (const std::string& name : outputs) {
        std::filesystem::remove(m_inputs / "printed.txt");
        HeldFifo input(m_inputs / "in.wav", HeldFifo::writer);
        std::size_t given = 0;
        const pid_t pid = start_export(input, name, given);
        ASSERT_GT(pid, 0);

        std::filesystem::rename(m_folder / "d", m_folder / "e");
        EXPECT_EQ(input.give(std::string_view(m_input).substr(given)), m_input.size() - given) << name;
        input.end();
        EXPECT_EQ(wait_for_process(pid, run_bound), 1) << name;
        const std::string output = (m_folder / "d" / name).string();
        EXPECT_EQ(last_block(read_file(m_inputs / "printed.txt"))["status"], "The folder of " + output + " moved or went away.")
            << name;
        EXPECT_EQ(names_in(m_folder / "e"), std::set<std::string>{name}) << name;
        EXPECT_EQ(read_file(m_folder / "e" / name), "precious") << name;
        EXPECT_EQ(names_in(m_folder.path()), std::set<std::string>{"e"}) << name;
        std::filesystem::remove_all(m_folder / "e");
        std::filesystem::create_directory(m_folder / "d");
    }
}

TEST_F(ExportFolderTest, AnExportKilledWhileItWritesLeavesNothing)
{
    if (!makes_unnamed_files(m_folder / "d"))
        GTEST_SKIP() << "the file system of " << m_folder.path() << " makes no unnamed files: a killed export leaves its named one";
    for (const std::string& name : outputs) {
        HeldFifo input(m_inputs / "in.wav", HeldFifo::writer);
        std::size_t given = 0;
        const pid_t pid = start_export(input, name, given);
        ASSERT_GT(pid, 0);
        kill(pid, SIGKILL);
        EXPECT_EQ(wait_for_process(pid, run_bound), 128 + SIGKILL) << name;
        EXPECT_EQ(names_in(m_folder / "d"), std::set<std::string>{name}) << name;
        EXPECT_EQ(read_file(m_folder / "d" / name), "precious") << name;
        std::filesystem::remove(m_folder / "d" / name);
    }
}

}  // namespace
