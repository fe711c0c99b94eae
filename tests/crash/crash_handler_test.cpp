/*
 * Tests the crash handler by forking a child that installs a handler and then crashes in some way;
 * the parent then checks the signal that ended the child, the dump folder and dump file, and what
 * a stub reporter was given. The suite maps one guard page and becomes a child subreaper before
 * any test runs, so every child shares the fault address and any reporter that outlives its
 * crashed parent is reparented to the test process. Each test gets a fresh temporary folder, and
 * SetUp writes an executable stub reporter into it.
 */
#include "platform/crash/crash_handler.h"

#include "base/vl_error.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A page no one may touch; mapped before forking so that the test knows the fault address.
void* g_guard_page = nullptr;

class CrashHandlerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Reporters outlive the crashed child; as subreaper the test can still wait for them.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        // Mapped in the parent so that each forked child inherits the same inaccessible page at
        // the same address, which the dump's fault address can be compared against.
        g_guard_page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }

    void SetUp() override
    {
        fs::create_directories(m_temp / "reporter folder");
        // The stub reporter writes its argument count and then each argument, one per line, into a
        // file named arguments beside itself; a single path gives "1\n<path>\n". The folder name
        // has a blank to exercise quoting.
        write_file(m_reporter, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/arguments\"\n");
        // Mode 0700 makes the stub executable.
        fs::permissions(m_reporter, fs::perms::owner_all);
    }

    // Runs body in a child process and returns the signal that ended it (0: it exited).
    static int signal_of_child(const std::function<void()>& body)
    {
        const pid_t child = fork();
        if (child == 0) {
            const rlimit no_core{0, 0};
            // A core limit of zero keeps the crashes from leaving core files.
            setrlimit(RLIMIT_CORE, &no_core);
            body();
            // _exit skips atexit handlers and static destructors, which in the forked copy would
            // belong to the test process.
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

    // Waits for the reporter, if one was started; false when none was.
    static bool reporter_ran()
    {
        int status = 0;
        // waitpid(-1) takes any child; the crashed child is already reaped, so only a reparented
        // reporter can be left. Reaping it also means its arguments file is complete before it is
        // read.
        return waitpid(-1, &status, 0) > 0;
    }

    std::vector<fs::path> dumps() const
    {
        std::vector<fs::path> found;
        // A missing folder gives an empty list instead of making directory_iterator throw.
        if (fs::exists(m_dump_folder))
            for (const auto& entry : fs::directory_iterator(m_dump_folder))
                found.push_back(entry.path());
        return found;
    }

    TempFolder m_temp;
    const fs::path m_dump_folder = m_temp / "crash dumps #1" / "Rud";
    const fs::path m_reporter = m_temp / "reporter folder" / "stub reporter";
};

void touch_guard_page()
{
    *static_cast<volatile int*>(g_guard_page) = 1;
}

// Recurses until the stack runs out; the handler then needs its own stack.
volatile int g_never_reached_depth = -1;
int overflow_stack(int depth)
{
    // Each level holds 1 KiB of volatile stack, so the stack runs out after a bounded depth.
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    // The depth is volatile and never reached, so the recursion keeps an exit the optimizer cannot
    // remove.
    if (depth == g_never_reached_depth)
        return 0;
    // Adding frame[0] after the call keeps the call from being a tail call, so every level keeps
    // its own frame.
    return overflow_stack(depth + 1) + frame[0];
}

void throw_uncaught_on_a_thread()
{
    // An exception escaping a thread's function calls std::terminate, which aborts and ends the
    // child by SIGABRT.
    std::thread([] { throw std::runtime_error("never caught"); }).join();
}

std::string hex_address(const void* address)
{
    char text[32];
    // Zero-padded to 16 hex digits, the form in which the test expects the fault address to appear
    // in the dump.
    std::snprintf(text, sizeof text, "0x%016llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address)));
    return text;
}

struct CrashCase {
    const char* name;
    std::function<void()> crash;
    int signal;
    bool faults_on_guard_page = false;
};

TEST_F(CrashHandlerTest, EachCrashLeavesOnePrivateDumpAndStartsTheReporterWithItsPath)
{
    // Names repeat because each is the signal name expected in the dump. Only the guard page case
    // has a known fault address.
    const CrashCase cases[] = {
        {"SIGSEGV", touch_guard_page, SIGSEGV, true},
        {"SIGSEGV", [] { overflow_stack(0); }, SIGSEGV},
        {"SIGABRT", [] { std::abort(); }, SIGABRT},
        {"SIGABRT", throw_uncaught_on_a_thread, SIGABRT},
        {"SIGBUS", [] { raise(SIGBUS); }, SIGBUS},
        {"SIGILL", [] { raise(SIGILL); }, SIGILL},
        {"SIGFPE", [] { raise(SIGFPE); }, SIGFPE},
    };
    // A version 4 UUID followed by .dmp.
    const std::regex dump_name("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.dmp");
    for (const CrashCase& item : cases) {
        SCOPED_TRACE(item.name);
        // Each case starts without a dump folder or arguments file, so leftovers from the previous
        // case cannot pass for its results.
        fs::remove_all(m_dump_folder);
        fs::remove(m_temp / "reporter folder" / "arguments");

        const int signal = signal_of_child([&] {
            // The handler exists only in the child, so the parent process never has one installed.
            crash::CrashHandler handler(m_dump_folder.wstring(), m_reporter.wstring());
            item.crash();
        });
        EXPECT_EQ(signal, item.signal);
        ASSERT_TRUE(reporter_ran());

        // The handler must create the folder with owner-only access (0700).
        ASSERT_EQ(fs::status(m_dump_folder).permissions() & fs::perms::all, fs::perms::owner_all);
        const std::vector<fs::path> found = dumps();
        ASSERT_EQ(found.size(), 1u);
        const fs::path& dump = found.front();
        EXPECT_TRUE(std::regex_match(dump.filename().string(), dump_name)) << dump;
        struct stat info{};
        // lstat does not follow a link, so S_ISREG confirms that the dump itself is a regular
        // file.
        ASSERT_EQ(lstat(dump.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0600u);

        const std::string report = read_file(dump);
        EXPECT_NE(report.find(std::string("signal: ") + item.name + " ("), std::string::npos) << report;
        EXPECT_NE(report.find("\nbacktrace:\n"), std::string::npos);
        EXPECT_NE(report.find("[stack]"), std::string::npos) << "the memory map is missing";
        if (item.faults_on_guard_page) {
            EXPECT_NE(report.find("fault address: " + hex_address(g_guard_page)), std::string::npos);
        }

        EXPECT_EQ(read_file(m_temp / "reporter folder" / "arguments"), "1\n" + dump.string() + "\n");
    }
}

TEST_F(CrashHandlerTest, ADumpThatCannotBeWrittenStillStartsTheReporterWithAPathNamingNoFile)
{
    const int signal = signal_of_child([&] {
        crash::CrashHandler handler(m_dump_folder.wstring(), m_reporter.wstring());
        // The folder vanishes after the handler is set up, so writing the dump fails at crash
        // time.
        fs::remove_all(m_dump_folder);
        raise(SIGSEGV);
    });
    EXPECT_EQ(signal, SIGSEGV);
    ASSERT_TRUE(reporter_ran());
    EXPECT_TRUE(dumps().empty());
    const std::string arguments = read_file(m_temp / "reporter folder" / "arguments");
    const std::string head = "1\n" + m_dump_folder.string() + "/";
    ASSERT_TRUE(arguments.starts_with(head) && arguments.ends_with(".dmp\n")) << arguments;
    // 36 characters of UUID plus 5 of ".dmp\n".
    EXPECT_EQ(arguments.size(), head.size() + 36 + 5) << "one dump name of a UUID: " << arguments;
}

TEST_F(CrashHandlerTest, ARemovedHandlerStartsNoReporterAndTheProcessStillDiesByItsSignal)
{
    // abort(): the sanitizers of the test build catch SIGSEGV themselves once the handler is
    // gone, but leave SIGABRT alone.
    const int signal = signal_of_child([&] {
        { crash::CrashHandler handler(m_dump_folder.wstring(), m_reporter.wstring()); }
        // The handler's scope has already ended when abort runs.
        std::abort();
    });
    EXPECT_EQ(signal, SIGABRT);
    EXPECT_FALSE(reporter_ran());
    EXPECT_TRUE(dumps().empty());
}

TEST_F(CrashHandlerTest, OnlyOneHandlerAtATime)
{
    crash::CrashHandler handler(m_dump_folder.wstring(), m_reporter.wstring());
    // While the first handler lives, constructing a second throws vl_error.
    EXPECT_THROW(crash::CrashHandler(m_dump_folder.wstring(), m_reporter.wstring()), vl_error);
}

}  // namespace
