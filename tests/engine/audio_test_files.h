#pragma once
// Helpers of the engine tests: task parameters built by hand, fixtures written at test time,
// samples read back through SoX, and the entries of the log file.

#include "engine/command/options.h"

#include <sox.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A file argument as the option parser would make it.
struct FileSpec {
    std::string name{};
    std::string type{};
    double volume = HUGE_VAL;
    double rate = 0;
    unsigned channels = 0;
    unsigned bits = 0;
    sox_encoding_t encoding = SOX_ENCODING_UNKNOWN;
};

// A task over the given files (inputs, then the output) and effects, each written as
// {name, arguments...}.
std::shared_ptr<TaskParameters> make_task(const std::vector<FileSpec>& files,
                                          const std::vector<std::vector<std::string>>& effects = {});

// Writes raw native-endian signed 32-bit samples.
void write_raw_samples(const std::filesystem::path& path, const std::vector<sox_sample_t>& samples);

// A 32-bit WAV whose sample i (over all channels) has the value i.
void write_counting_wav(const std::filesystem::path& path, std::size_t samples, unsigned channels, double rate);

// All samples of a file as SoX reads them.
std::vector<sox_sample_t> read_all_samples(const std::filesystem::path& path);

// While it lives, memory that this thread allocates is not reported as leaked. SoX's Ogg Vorbis
// reader loses its decoder record (944 bytes) on every close; tests on Ogg files use this.
class IgnoreLibraryLeaks {
public:
    IgnoreLibraryLeaks();
    ~IgnoreLibraryLeaks();
    IgnoreLibraryLeaks(const IgnoreLibraryLeaks&) = delete;
    IgnoreLibraryLeaks& operator=(const IgnoreLibraryLeaks&) = delete;
};

// The log file's entries without their time stamps.
std::vector<std::string> log_entries(const std::filesystem::path& log_file);
