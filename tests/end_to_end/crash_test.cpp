// A crash of the running program ends in the crash reporter's dialog for the dump it wrote.

#include "cut_flow.h"

#include "support/process.h"

#include <signal.h>

namespace {

using Crashing = CutFlow;

// The arguments the process was started with.
std::vector<std::string> arguments_of(pid_t pid)
{
    const std::string line = read_file("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> arguments;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t end = line.find('\0', at);
        arguments.push_back(line.substr(at, end - at));
        at = end == std::string::npos ? line.size() : end + 1;
    }
    return arguments;
}

TEST_F(Crashing, ASegmentationFaultEndsInTheReporterDialogForTheDump)
{
    ASSERT_NO_FATAL_FAILURE(start_cut());
    const std::size_t from = desktop().windows.size();
    ASSERT_EQ(kill(cut(), SIGSEGV), 0);
    EXPECT_EQ(cut_exit_status(), 128 + SIGSEGV);

    // The dump in the data folder, and the reporter started with its path.
    std::vector<fs::path> dumps;
    for (const fs::directory_entry& entry : fs::directory_iterator(data_folder()))
        if (entry.path().extension() == ".dmp")
            dumps.push_back(entry.path());
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0].stem().string().size(), 36u) << "not named by a UUID";
    const std::optional<WindowEvent> dialog = wait_for_window("Veltrano Crash Reporter", from, -1);
    ASSERT_TRUE(dialog);
    const Started reporter = end_on_tear_down(dialog->pid);
    EXPECT_EQ(arguments_of(dialog->pid), (std::vector<std::string>{fs::path(CUT_PROGRAM).parent_path() / "Wreckling", dumps[0]}));
    ASSERT_TRUE(wait_for_focus(dialog->window));
    keep("reporter", window_area(dialog->window));

    // Its "View these files" (after Send, which has the focus, and Close) shows the dump.
    xdotool({"key", "Tab", "Tab", "space"});
    EXPECT_TRUE(file_manager_shows(dumps[0]));
    xdotool({"key", "Escape"});
    EXPECT_TRUE(wait_until_gone(dialog->window, from));
    EXPECT_TRUE(has_ended(reporter));
}

}  // namespace
