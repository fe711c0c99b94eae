#include "ffmpeg_fixtures.h"

#include "base/vl_error.h"
#include "engine/ffmpeg/libav_dll.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <filesystem>
#include <functional>
#include <utility>

namespace {

const std::array<const char*, 3> library_files = {"libavformat.so.59", "libavcodec.so.59", "libavutil.so.57"};

// Which of the three libraries are in the process now.
std::string loaded_libraries()
{
    std::string loaded;
    for (const char* file : library_files) {
        if (void* handle = dlopen(file, RTLD_NOW | RTLD_NOLOAD)) {
            loaded += std::string(file) + ' ';
            dlclose(handle);
        }
    }
    return loaded;
}

std::string this_program()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

const std::string all_loaded = "libavformat.so.59 libavcodec.so.59 libavutil.so.57 ";

std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Runs one test of this suite in a child process with the extra environment settings; the
// child sees a process in which nothing holds the libraries. Unloading FFmpeg leaves its
// one-time tables unreachable, which the leak checker would report.
void run_child(const std::string& test, const std::vector<std::string>& environment)
{
    std::vector<std::string> argv = {"env", std::string(loader_child_variable) + "=1",
                                     "ASAN_OPTIONS=detect_leaks=0"};
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.push_back(this_program());
    argv.push_back("--gtest_filter=LibavLoaderChild." + test);
    const ProcessResult result = run_process(argv);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_NE(result.output.find("[  PASSED  ] 1 test"), std::string::npos) << result.output;
}

// The runs below are tests only in a child process of LibavLoaderTest (registered there), so
// that the suite's own list of tests, which ctest takes over, does not hold them.
void counts_holders_and_unloads_at_the_last()
{
    EXPECT_EQ(loaded_libraries(), "");
    for (int round = 0; round < 2; ++round) {  // a load after the last release loads afresh
        LibavDLL::acquire();
        EXPECT_EQ(loaded_libraries(), all_loaded);
        LibavDLL::acquire();
        LibavDLL::release();
        EXPECT_EQ(loaded_libraries(), all_loaded);
        LibavDLL::release();
        EXPECT_EQ(loaded_libraries(), "");
    }
    LibavDLL::release();  // nothing held: nothing happens
    EXPECT_EQ(loaded_libraries(), "");
}

// Each acquire tries again, fails and leaves nothing loaded.
void expect_refused(const std::string& log_line)
{
    const LogCapture log;
    for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
        try {
            LibavDLL::acquire();
            ADD_FAILURE() << "the stub library was accepted";
        } catch (const vl_error& error) {
            EXPECT_EQ(error.message(), L"Can't load decode/encode engine.");
        }
        EXPECT_EQ(loaded_libraries(), "");
        EXPECT_EQ(count_of(log.text(), log_line), attempt) << log.text();
    }
}

void the_format_handler_loads_the_libraries_on_first_use_and_keeps_them()
{
    const TempFolder folder;
    const auto tone = folder.path() / "tone.m4a";
    make_tone(tone, {"-c:a", "aac"}, false);
    EXPECT_EQ(loaded_libraries(), "");
    EXPECT_TRUE(read_with_sox(tone).opened);
    EXPECT_EQ(loaded_libraries(), all_loaded) << "the engine's hold outlives the closed file";
    EXPECT_TRUE(read_with_sox(tone).opened);
    EXPECT_EQ(loaded_libraries(), all_loaded);
}

class ChildRun : public testing::Test {
public:
    explicit ChildRun(std::function<void()> body) : m_body(std::move(body)) {}
    void TestBody() override { m_body(); }

private:
    std::function<void()> m_body;
};

[[maybe_unused]] const bool child_runs_registered = [] {
    const std::pair<const char*, std::function<void()>> runs[] = {
        {"CountsHoldersAndUnloadsAtTheLast", counts_holders_and_unloads_at_the_last},
        {"LibraryLackingAnEntryPointIsNotUsed", [] { expect_refused("Failed to load symbol \n"); }},
        {"LibraryOfAnotherVersionIsNotUsed",
         [] { expect_refused("FFmpeg library libavformat.so.59 has major version 58, expected 59."); }},
        {"TheFormatHandlerLoadsTheLibrariesOnFirstUseAndKeepsThem", the_format_handler_loads_the_libraries_on_first_use_and_keeps_them},
    };
    if (loader_child())
        for (const auto& [name, body] : runs)
            testing::RegisterTest("LibavLoaderChild", name, nullptr, nullptr, __FILE__, __LINE__,
                                  [body = body]() -> testing::Test* { return new ChildRun(body); });
    return true;
}();

TEST(LibavLoaderTest, LoadsUnloadsAndRefusesIncompleteLibrariesInAChildProcess)
{
    run_child("CountsHoldersAndUnloadsAtTheLast", {});
    run_child("TheFormatHandlerLoadsTheLibrariesOnFirstUseAndKeepsThem", {});
    run_child("LibraryLackingAnEntryPointIsNotUsed",
              {std::string("LD_LIBRARY_PATH=") + STUB_LIBAV_DIR "/lacking"});
    run_child("LibraryOfAnotherVersionIsNotUsed",
              {std::string("LD_LIBRARY_PATH=") + STUB_LIBAV_DIR "/other_version"});
}

TEST(LibavLoaderTest, NoFfmpegLibraryIsLinked)
{
    const std::string libraries = run_checked({"ldd", this_program()});
    EXPECT_EQ(libraries.find("libav"), std::string::npos) << libraries;
    EXPECT_NE(libraries.find("libsox"), std::string::npos) << libraries;
}

}  // namespace
