#pragma once
// Fixtures for the FFmpeg bridge: files made with the ffmpeg tool, facts read with ffprobe,
// and SoX set up as the engine sets it up, with the program's format handler in its table.

#include "support/decoded_audio.h"
#include "support/temp_folder.h"

#include <sox.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Set in the environment of a child run of this suite that tests the library loader: the
// FFmpeg libraries are then not held for the whole run.
constexpr const char* loader_child_variable = "CUT_LIBAV_LOADER_CHILD";
bool loader_child();

// Runs ffmpeg (quiet, overwriting) with the arguments, then the output file.
void make_with_ffmpeg(const std::vector<std::string>& arguments, const std::filesystem::path& out);

// A 440 Hz tone of 3 s, with a 64x48 video track when video is true.
void make_tone(const std::filesystem::path& out, const std::vector<std::string>& codecs,
               bool video);

struct SoxRead {
    bool opened = false;
    sox_signalinfo_t signal{};
    std::vector<std::int16_t> samples;  // the upper 16 bits of each sample
};

// Opens the file through SoX without a type, as the engine does, and reads it to the end.
SoxRead read_with_sox(const std::filesystem::path& file);

// The upper 16 bits of up to count samples read from an open file.
std::vector<std::int16_t> read_samples(sox_format_t* file, std::size_t count);

// Largest magnitude of the samples of one channel in [first, first + frames).
int peak(const std::vector<std::int16_t>& samples, int channels, int channel, std::size_t first,
         std::size_t frames);

// While it exists, the process works in another folder.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& folder);
    ~WorkingFolder();

private:
    std::filesystem::path m_old;
};

// The log file's text; the log is directed into a new file by LogCapture.
class LogCapture {
public:
    LogCapture();
    std::string text() const;
    // How often the text holds the piece.
    std::size_t count(const std::string& piece) const;

private:
    TempFolder m_folder;
};
