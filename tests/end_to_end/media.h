#pragma once
// The media files of the flows, made with sox, and what the engine and ffprobe tell of files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A stereo 440 Hz tone of the length whose amplitude rises evenly from 0 at the start to 0.8 at
// the end, so that how loud it plays tells where in the file playback is. MP3 for ".mp3".
void make_rising_tone(const std::filesystem::path& file, int seconds);
constexpr double rising_tone_peak = 0.8;

// The loudest sample (full scale 1) of a tenth of a second from the second on, of interleaved
// 16-bit stereo samples at the rate.
double loudest_sample(const std::vector<std::int16_t>& samples, int rate, double second);

// The file's duration in seconds as the program's engine analyses it (engine_cli).
double analysed_duration(const std::filesystem::path& file);

// What the program shows for a time: "hh:mm:ss.mmm".
std::string time_text(int milliseconds);

// The default selection that the program sets for a file of the duration, in milliseconds.
struct Selection {
    int start = 0, end = 0, full = 0;
};
Selection default_selection(double seconds);

// The file as ffprobe sees it.
struct Probe {
    std::string format;     // container, e.g. "wav", "ogg", "mov,mp4,m4a,3gp,3g2,mj2"
    std::string codec;      // of the first audio stream, e.g. "pcm_s16le", "vorbis", "aac", "mp3"
    double duration = 0;    // seconds, as ffmpeg decodes it (without an encoder's delay and padding)
    int sample_rate = 0;
    int channels = 0;
    long bit_rate = 0;      // of the stream, 0 when not told
};
Probe probe(const std::filesystem::path& file);
