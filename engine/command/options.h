#pragma once
// The parsed form of one "play", "edit" or "record" command and of its file arguments.
// The option parser is the only writer; after a successful parse nobody changes them, so the
// task session's thread reads them without a lock.

#include <boost/ptr_container/ptr_vector.hpp>
#include <sox.h>

#include <cstdint>
#include <string>

// One file argument: a file or device name, its format type and SoX's records for it.
struct FileParameter {
    // With use_default_device, describes the default audio device (throws vl_error when none).
    explicit FileParameter(bool use_default_device);
    ~FileParameter();
    FileParameter(const FileParameter&) = delete;
    FileParameter& operator=(const FileParameter&) = delete;

    std::string name;              // as written in the command, a device name, or "-"
    std::string type;              // SoX's format name; empty: found from the name or content
    sox_encodinginfo_t encoding;   // SoX's defaults unless options gave values
    sox_signalinfo_t signal;       // 0 = not given; length all ones = ignore the header's length
    sox_oob_t oob;                 // comments owned by this parameter
    double volume;                 // HUGE_VAL = not given
};

// One effect named in the command: heap copies of its name and arguments, freed on destruction.
struct UserEffect {
    static constexpr int max_arguments = 250;

    UserEffect() = default;
    ~UserEffect();
    UserEffect(const UserEffect&) = delete;
    UserEffect& operator=(const UserEffect&) = delete;

    char* name = nullptr;
    int argc = 0;
    char* argv[255] = {};
};

// The rates and channel counts a task takes: beyond them SoX's resampler needs memory and time
// without bound in a single step of the flow, where a stop cannot reach it.
struct SignalLimits {
    static constexpr double lowest_rate = 1;
    static constexpr double highest_rate = 768000;
    static constexpr unsigned most_channels = 32;
};

struct TaskParameters {
    static constexpr std::uint32_t max_effects = 16;

    std::int32_t mode = 0;      // 0 edit, 1 play, 2 record
    std::int32_t combine = 6;   // 0 sequence, 1 concatenate, 2 mix, 3 mix-power, 4 merge, 5 multiply; 6 not given
    bool user_volume = false;   // a volume option was given for some file
    boost::ptr_vector<FileParameter> files;   // inputs in command order, then the output
    UserEffect user_effects[max_effects];
    std::uint32_t user_effect_count = 0;
};

// $AUDIODRIVER when set (even empty), else the first device driver SoX has, else empty.
std::string default_audio_driver();

// $AUDIODEV when set (even empty) for any non-empty driver, else the driver's usual device.
std::string default_audio_device(const std::string& driver);
