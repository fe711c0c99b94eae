#include "ffmpeg_fixtures.h"

#include "base/vl_error.h"
#include "engine/ffmpeg/libav_dll.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <filesystem>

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

#define SKIP_UNLESS_CHILD()                                                                                  \
    if (!loader_child())                                                                                     \
    GTEST_SKIP() << "runs in a child process of LibavLoaderTest"

TEST(LibavLoaderChild, CountsHoldersAndUnloadsAtTheLast)
{
    SKIP_UNLESS_CHILD();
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

TEST(LibavLoaderChild, LibraryLackingAnEntryPointIsNotUsed)
{
    SKIP_UNLESS_CHILD();
    expect_refused("Failed to load symbol \n");
}

TEST(LibavLoaderChild, LibraryOfAnotherVersionIsNotUsed)
{
    SKIP_UNLESS_CHILD();
    expect_refused("FFmpeg library libavformat.so.59 has major version 58, expected 59.");
}

TEST(LibavLoaderChild, TheFormatHandlerLoadsTheLibrariesOnFirstUseAndKeepsThem)
{
    SKIP_UNLESS_CHILD();
    const TempFolder folder;
    const auto tone = folder.path() / "tone.m4a";
    make_tone(tone, {"-c:a", "aac"}, false);
    EXPECT_EQ(loaded_libraries(), "");
    EXPECT_TRUE(read_with_sox(tone).opened);
    EXPECT_EQ(loaded_libraries(), all_loaded) << "the engine's hold outlives the closed file";
    EXPECT_TRUE(read_with_sox(tone).opened);
    EXPECT_EQ(loaded_libraries(), all_loaded);
}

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
