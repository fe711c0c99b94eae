#include "support/child_process.h"

#include "platform/crash/crash_handler.h"
#include "platform/shell/folders.h"
#include "support/complaints/gtk_complaints.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/virtual_display.h"
#include "support/x_desktop.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Stops the process, unless it was waited for already (id -1), when the test ends.
struct StoppedAtEnd {
    pid_t& pid;
    ~StoppedAtEnd()
    {
        if (pid > 0)
            stop_process(pid);
    }
};

class WrecklingProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_data);
        fs::create_directories(m_bin);
        write_file(m_dump, "dump");
        write_file(m_data / "log.txt", "log");
        // The mail program records each call, then waits for the exit code the test releases
        // (or for the test's folder to go).
        write_file(m_bin / "xdg-email",
                   "#!/bin/sh\nd=$(dirname \"$0\")\nprintf '%s\\n' \"$@\" >> \"$d/calls\"\n"
                   "while [ -d \"$d\" ] && [ ! -s \"$d/release\" ]; do sleep 0.05; done\n"
                   "exit $(cat \"$d/release\")\n");
        fs::permissions(m_bin / "xdg-email", fs::perms::owner_all);
        setenv("XDG_DATA_HOME", (m_temp / "data home #1").c_str(), 1);
        setenv("PATH", (m_bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        // No session bus: nothing may start one behind the test's back.
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (m_temp / "no bus").string()).c_str(), 1);
    }

    void TearDown() override
    {
        expect_no_gtk_complaints(m_output, "Wreckling");
        if (HasFailure() && fs::exists(m_output))
            std::cout << "Wreckling's output:\n" << read_file(m_output) << "\n";
    }

    // Starts the reporter for the dump, its output kept for TearDown's look at it.
    pid_t start_reporter(const fs::path& dump) const { return start_process({m_wreckling, dump.string()}, m_output); }

    // The first mapped window of the title: one that the window manager manages already.
    static std::string window_named(const std::string& title) { return find_window({"--name", "^" + title + "$"}); }

    // The exit status of the process once it ended, or -1 when it did not within the limit
    // (it is then stopped).
    static int exit_status(pid_t& pid)
    {
        int status = 0;
        const bool ended = eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; });
        if (!ended)
            stop_process(pid);
        pid = -1;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // What the mail program gets from Send: every argument on a line of its own.
    std::string calls() const { return fs::exists(m_bin / "calls") ? read_file(m_bin / "calls") : std::string(); }

    // The support address of the build, the mail's last argument; without one, the composer
    // opens with no recipient for the user to fill in.
    const std::string recipient_line = *WRECKLING_TEST_SUPPORT_ADDRESS ? WRECKLING_TEST_SUPPORT_ADDRESS "\n" : "";

    TempFolder m_temp;
    const fs::path m_data = m_temp / "data home #1" / "Rud";
    const fs::path m_bin = m_temp / "bin";
    const fs::path m_dump = m_data / "crash 1#.dmp";
    const fs::path m_output = m_temp / "output.txt";
    const std::string m_wreckling = fs::path(program_folder()).string() + "/Wreckling";
};

TEST_F(WrecklingProgramTest, CommandLinesWithoutAnAcceptedDumpEndSilentlyWithoutADisplay)
{
    unsetenv("DISPLAY");
    write_file(m_temp / "elsewhere.dmp", "dump");
    write_file(m_data / "report.txt", "text");
    fs::create_symlink(m_dump, m_data / "link.dmp");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int exit_code;
    } cases[] = {
        {"no argument", {}, 0},
        {"outside the data folder", {(m_temp / "elsewhere.dmp").string()}, 0},
        {"a link", {(m_data / "link.dmp").string()}, 0},
        {"not a dump", {(m_data / "report.txt").string()}, 0},
        {"two arguments", {m_dump.string(), m_dump.string()}, 0},
        // The accepted dump goes on to the display, which is missing here.
        {"the dump", {m_dump.string()}, 1},
    };
    for (const auto& item : cases) {
        std::vector<std::string> command = {m_wreckling};
        command.insert(command.end(), item.arguments.begin(), item.arguments.end());
        EXPECT_EQ(run_process(command).exit_code, item.exit_code) << item.name;
    }
}

TEST_F(WrecklingProgramTest, TheDialogSendsOnEnterAndStaysOpenAndClosesOnEscape)
{
    const VirtualDisplay display(800, 600);
    ASSERT_TRUE(display.ready());
    pid_t reporter = start_reporter(m_dump);
    ASSERT_GT(reporter, 0);
    const StoppedAtEnd stop_on_failure{reporter};
    const std::string one_call = "--utf8\n--subject\nVeltrano Crash Reporter\n--attach\n" + (m_data / "log.txt").string() +
                                 "\n--attach\n" + m_dump.string() + "\n" + recipient_line;

    std::string window;
    ASSERT_TRUE(eventually([&] { return !(window = window_named("Veltrano Crash Reporter")).empty(); }));
    ASSERT_TRUE(activate_window(window));
    // For a look at the texts and the three buttons.
    run_checked({"import", "-window", "root", "wreckling_dialog.png"});
    EXPECT_GT(fs::file_size("wreckling_dialog.png"), 0u);

    // Enter sends; a second Enter while the mail program runs finds Send disabled.
    run_checked({"xdotool", "key", "Return"});
    ASSERT_TRUE(eventually([&] { return calls() == one_call; }));
    run_checked({"xdotool", "key", "Return"});
    int status = 0;
    EXPECT_EQ(waitpid(reporter, &status, WNOHANG), 0) << "the dialog closed after Send";
    EXPECT_EQ(window_named("Veltrano Crash Reporter"), window);

    // The failed mail is reported in a box of its own, and Send works again after it.
    write_file(m_bin / "release", "4");
    std::string message;
    ASSERT_TRUE(eventually([&] { return !(message = window_named("Veltrano")).empty(); }));
    ASSERT_TRUE(activate_window(message));
    run_checked({"import", "-window", "root", "wreckling_message.png"});
    run_checked({"xdotool", "key", "Return"});
    ASSERT_TRUE(eventually([&] { return window_named("Veltrano").empty(); }));
    write_file(m_bin / "release", "0");
    ASSERT_TRUE(activate_window(window));
    run_checked({"xdotool", "key", "Return"});
    ASSERT_TRUE(eventually([&] { return calls() == one_call + one_call; }));

    run_checked({"xdotool", "key", "Escape"});
    EXPECT_EQ(exit_status(reporter), 0);
    EXPECT_EQ(calls(), one_call + one_call);
}

TEST_F(WrecklingProgramTest, EachWayOfClosingTheDialogEndsTheProgram)
{
    const VirtualDisplay display(800, 600);
    ASSERT_TRUE(display.ready());
    const struct {
        const char* name;
        std::vector<std::string> keys;
    } ways[] = {
        {"Escape", {"Escape"}},
        // Send has the focus; Close is next.
        {"the Close button", {"Tab", "space"}},
        // The window manager's close, as the caption's close box asks for it.
        {"the window manager", {"alt+F4"}},
    };
    for (const auto& way : ways) {
        pid_t reporter = start_reporter(m_dump);
        ASSERT_GT(reporter, 0);
        const StoppedAtEnd stop_on_failure{reporter};
        std::string window;
        ASSERT_TRUE(eventually([&] { return !(window = window_named("Veltrano Crash Reporter")).empty(); })) << way.name;
        ASSERT_TRUE(activate_window(window)) << way.name;
        std::vector<std::string> command = {"xdotool", "key"};
        command.insert(command.end(), way.keys.begin(), way.keys.end());
        run_checked(command);
        EXPECT_EQ(exit_status(reporter), 0) << way.name << ": " << read_file(m_output);
        EXPECT_EQ(calls(), "") << way.name;
        expect_no_gtk_complaints(m_output, std::string("Wreckling closed by ") + way.name);
        fs::remove(m_output);
    }
}

TEST_F(WrecklingProgramTest, WithoutADumpTheDialogSaysSoAndSendsTheLogAlone)
{
    const VirtualDisplay display(800, 600);
    ASSERT_TRUE(display.ready());
    // The crash handler could not write the dump: its path names no file.
    pid_t reporter = start_reporter(m_data / "never written.dmp");
    ASSERT_GT(reporter, 0);
    const StoppedAtEnd stop_on_failure{reporter};

    std::string window;
    ASSERT_TRUE(eventually([&] { return !(window = window_named("Veltrano Crash Reporter")).empty(); }));
    ASSERT_TRUE(activate_window(window));
    // For a look at the text that says no debug information file could be written.
    run_checked({"import", "-window", "root", "wreckling_without_dump.png"});
    run_checked({"xdotool", "key", "Return"});
    const std::string only_the_log = "--utf8\n--subject\nVeltrano Crash Reporter\n--attach\n" +
                                     (m_data / "log.txt").string() + "\n" + recipient_line;
    ASSERT_TRUE(eventually([&] { return calls() == only_the_log; }));
    write_file(m_bin / "release", "0");
    run_checked({"xdotool", "key", "Escape"});
    EXPECT_EQ(exit_status(reporter), 0);
}

TEST_F(WrecklingProgramTest, ACrashEndsInTheReporterDialogForItsDump)
{
    const VirtualDisplay display(800, 600);
    ASSERT_TRUE(display.ready());
    // The reporter outlives the crashed child; as subreaper the test can still wait for it.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    fs::remove(m_dump);
    const pid_t child = fork();
    if (child == 0) {
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        // The reporter that the crash handler starts writes where the program did.
        dup2(open(m_output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600), STDERR_FILENO);
        crash::CrashHandler handler(data_folder());
        std::abort();
    }
    EXPECT_EQ(wait_for_process(child), 128 + SIGABRT);

    std::string window;
    ASSERT_TRUE(eventually([&] { return !(window = window_named("Veltrano Crash Reporter")).empty(); }));
    pid_t reporter = std::stoi(run_checked({"xdotool", "getwindowpid", window}));
    const StoppedAtEnd stop_on_failure{reporter};
    ASSERT_EQ(std::distance(fs::directory_iterator(m_data), fs::directory_iterator()), 2) << "log and dump";
    ASSERT_TRUE(activate_window(window));
    run_checked({"xdotool", "key", "Escape"});
    EXPECT_EQ(exit_status(reporter), 0);
}

}  // namespace
