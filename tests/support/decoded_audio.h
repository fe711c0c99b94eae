#pragma once
// Audio files as the ffprobe and ffmpeg tools see them: their first audio stream's facts and
// its samples.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ProbedAudio {
    int rate = 0;
    int channels = 0;
    double duration = 0;  // the stream's, else the container's
    std::string codec;
};

ProbedAudio probe_audio(const std::filesystem::path& file);

// The first audio stream as ffmpeg decodes it: interleaved 16-bit samples.
std::vector<std::int16_t> ffmpeg_samples(const std::filesystem::path& file);
