#pragma once
// Surround sources of six or eight channels made at test time, each channel a sine of its own
// frequency at 0.3 of full scale, and what a mix down to stereo or mono should make of them:
// every channel on its own side, the centre on both sides alike, the surround channels 3 dB down,
// the LFE nowhere, each side scaled so that it cannot clip, mono the mean of the two sides.

#include <array>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <vector>

enum class Place { front_left, front_right, centre, low_frequency, left_surround, right_surround };

struct SurroundSource {
    std::string name;
    std::string file;                      // the fixture's name; its extension picks the reader
    std::vector<std::string> conversion;   // ffmpeg's options from the synthesised WAV; none: that WAV itself
    std::vector<Place> places;             // where each channel of the synthesised WAV sits
};

// The frequency of each channel of the synthesised WAV, in channel order.
constexpr std::array<double, 8> surround_frequencies = {300, 400, 500, 100, 600, 800, 900, 1000};
constexpr double surround_amplitude = 0.3;

// Names the source in test output.
inline void PrintTo(const SurroundSource& source, std::ostream* out)
{
    *out << source.name;
}

const std::vector<SurroundSource>& surround_sources();

// Makes the source in the folder and returns its path.
std::filesystem::path make_surround_source(const SurroundSource& source, const std::filesystem::path& folder);

// Checks (as gtest expectations) a stereo or mono mix of the source in interleaved 16-bit
// samples: in half a second from frame `first` on, each source channel's frequency is at the
// level the mix gives it on each side, within 15%, and absent where the mix leaves it out.
void expect_mixed(const SurroundSource& source, std::span<const std::int16_t> samples, int channels, std::size_t first,
                  double rate);
