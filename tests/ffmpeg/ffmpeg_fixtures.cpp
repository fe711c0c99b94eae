/*
 * Shared helpers for the FFmpeg bridge tests: a gtest environment brings SoX up before any test
 * and down after all of them, helpers run the ffmpeg tool to make input files, and others read
 * files back through SoX as 16-bit samples. WorkingFolder and LogCapture each change process-wide
 * state, the current folder or the log's destination, for as long as they live.
 */
#include "ffmpeg_fixtures.h"

#include "base/log.h"
#include "engine/io/format_table.h"
#include "engine/ffmpeg/libav_dll.h"
#include "engine/ffmpeg/libav_format.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>

bool loader_child()
{
    // Any value, even an empty one, marks the process as a loader child; only the variable's
    // absence does not.
    return std::getenv(loader_child_variable) != nullptr;
}

namespace {

// SoX as the engine starts it: initialised, formats loaded, the program's handler appended.
class SoxEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The steps run in this order because formats can only be loaded into an initialised SoX,
        // and the handler is appended to the table that sox_format_init fills; a failed assertion
        // here stops the setup.
        ASSERT_EQ(sox_init(), SOX_SUCCESS);
        ASSERT_EQ(sox_format_init(), SOX_SUCCESS);
        ASSERT_TRUE(append_format_handler(libav_format_fn));
        // One reference for the whole run, as the engine holds one from start-up to shut-down:
        // unloading FFmpeg would leave its one-time tables behind as leaks. Loader runs in a
        // child process manage the reference themselves.
        if (!loader_child())
            LibavDLL::acquire();
    }
    void TearDown() override
    {
        // Shuts down in the reverse order of SetUp; the FFmpeg reference taken there is kept to
        // the process's end.
        sox_format_quit();
        sox_quit();
    }
};

// Registered while statics are built, so it takes effect before any test; gtest owns the
// environment from here on.
const auto* const sox_environment = ::testing::AddGlobalTestEnvironment(new SoxEnvironment);

}  // namespace

void make_with_ffmpeg(const std::vector<std::string>& arguments, const std::filesystem::path& out)
{
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The output path goes after all options, where ffmpeg expects it.
    argv.push_back(out.string());
    run_checked(argv);
}

void make_tone(const std::filesystem::path& out, const std::vector<std::string>& codecs, bool video)
{
    std::vector<std::string> arguments = {"-f", "lavfi", "-i",
                                          "sine=frequency=440:sample_rate=44100:duration=3"};
    if (video) {
        const std::vector<std::string> picture = {"-f", "lavfi", "-i",
                                                  "testsrc=size=64x48:rate=25:duration=3"};
        arguments.insert(arguments.end(), picture.begin(), picture.end());
    }
    // Codec options follow both inputs so that they apply to the output file.
    arguments.insert(arguments.end(), codecs.begin(), codecs.end());
    make_with_ffmpeg(arguments, out);
}

std::vector<std::int16_t> read_samples(sox_format_t* file, std::size_t count)
{
    std::vector<sox_sample_t> buffer(4096);
    std::vector<std::int16_t> samples;
    while (samples.size() < count) {
        const std::size_t got =
            sox_read(file, buffer.data(), std::min(buffer.size(), count - samples.size()));
        // A read of zero ends the loop, so a short or failing file gives fewer samples than asked.
        if (got == 0)
            break;
        for (std::size_t i = 0; i < got; ++i)
            samples.push_back(static_cast<std::int16_t>(buffer[i] >> 16));
    }
    return samples;
}

SoxRead read_with_sox(const std::filesystem::path& file)
{
    SoxRead result;
    sox_format_t* opened = sox_open_read(file.c_str(), nullptr, nullptr, nullptr);
    // On failure the result keeps opened false, a zeroed signal and no samples.
    if (!opened)
        return result;
    result.opened = true;
    result.signal = opened->signal;
    result.samples = read_samples(opened, SIZE_MAX);
    sox_close(opened);
    return result;
}

int peak(const std::vector<std::int16_t>& samples, int channels, int channel, std::size_t first,
         std::size_t frames)
{
    int largest = 0;
    // Samples are interleaved, so frame i of a channel sits at i * channels + channel; the bound
    // stops at the vector's end when fewer frames remain than asked.
    for (std::size_t i = first; i < first + frames && (i * channels + channel) < samples.size(); ++i)
        largest = std::max(largest, std::abs(static_cast<int>(samples[i * channels + channel])));
    return largest;
}

LogCapture::LogCapture()
{
    configure_logging((m_folder / "log.txt").wstring());
}

std::string LogCapture::text() const
{
    return read_file(m_folder / "log.txt");
}

std::size_t LogCapture::count(const std::string& piece) const
{
    const std::string all = text();
    std::size_t found = 0;
    // Each search restarts after the previous match, so matches never overlap: "aa" is found once
    // in "aaa".
    for (std::size_t at = all.find(piece); at != std::string::npos; at = all.find(piece, at + piece.size()))
        ++found;
    return found;
}

// The old folder is saved before the change so the destructor can return to it.
WorkingFolder::WorkingFolder(const std::filesystem::path& folder) : m_old(std::filesystem::current_path())
{
    std::filesystem::current_path(folder);
}

WorkingFolder::~WorkingFolder()
{
    std::filesystem::current_path(m_old);
}
