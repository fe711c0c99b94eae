/*
 * Reads an audio file's first audio stream through the ffprobe and ffmpeg command-line tools, run
 * with run_checked. probe_audio parses ffprobe's compact output into a ProbedAudio, and
 * ffmpeg_samples turns ffmpeg's raw 16-bit output into a sample vector.
 */
#include "support/decoded_audio.h"

#include "support/process.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

ProbedAudio probe_audio(const std::filesystem::path& file)
{
    // One line a section: "stream|key=value|..." then "format|duration=...".
    const std::string output = run_checked(
        {"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
         "stream=codec_name,sample_rate,channels,duration:format=duration", "-of", "compact", file.string()});
    ProbedAudio probed;
    double stream_duration = 0;
    double format_duration = 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // rfind from position 0 tests only for the "format|" prefix. The flag decides which
        // duration a "duration=" field fills.
        const bool format_line = line.rfind("format|", 0) == 0;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '|');) {
            const auto equals = field.find('=');
            // Fields without '=' are skipped, such as the leading "stream" or "format" section
            // name.
            if (equals == std::string::npos)
                continue;
            const std::string key = field.substr(0, equals);
            const std::string value = field.substr(equals + 1);
            // atoi and strtod give 0 for text they cannot read, so a missing or unreadable value
            // leaves 0.
            if (key == "codec_name")
                probed.codec = value;
            else if (key == "sample_rate")
                probed.rate = std::atoi(value.c_str());
            else if (key == "channels")
                probed.channels = std::atoi(value.c_str());
            else if (key == "duration" && value != "N/A")
                (format_line ? format_duration : stream_duration) = std::strtod(value.c_str(), nullptr);
        }
    }
    // "N/A" durations are never stored, so they stay 0. Example: stream "N/A" and format "2.5"
    // give 2.5, while stream "2.4" and format "2.5" give 2.4.
    probed.duration = stream_duration > 0 ? stream_duration : format_duration;
    return probed;
}

std::vector<std::int16_t> ffmpeg_samples(const std::filesystem::path& file)
{
    const std::string bytes = run_checked({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-i",
                                           file.string(), "-map", "0:a:0", "-f", "s16le", "-"});
    // Two bytes make a sample, so an odd trailing byte is dropped: 4001 bytes give 2000 samples.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}
