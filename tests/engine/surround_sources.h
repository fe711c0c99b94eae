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
#include <utility>
#include <vector>

enum class Place { front_left, front_right, centre, low_frequency, left_surround, right_surround };

struct SurroundSource {
    std::string name;
    std::string file;                      // the fixture's name; its extension picks the reader
    std::vector<std::string> conversion;   // ffmpeg's options from the synthesised WAV; none: that WAV itself
    std::vector<Place> places;             // where each channel of the synthesised WAV sits
    std::uint32_t mask;                    // the speakers that the engine finds for them, as a WAV channel mask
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

// Six tracks whose WAV header names no speakers: a channel mask of 0 (as a multitrack recorder
// writes it) or the plain PCM format.
enum class UnnamedTracks { mask_0, plain_pcm };
inline constexpr std::pair<UnnamedTracks, const char*> unnamed_track_headers[] = {
    {UnnamedTracks::mask_0, "mask 0"}, {UnnamedTracks::plain_pcm, "plain PCM"}};

// Makes the six-channel WAV of the sources with its header changed so, in the folder; returns its
// path. Its channels hold the frequencies of the sources in order.
std::filesystem::path make_unnamed_tracks(UnnamedTracks header, const std::filesystem::path& folder);

// Checks (as gtest expectations) a stereo or mono mix of the source in interleaved 16-bit
// samples: in half a second from frame `first` on, each source channel's frequency is at the
// level the mix gives it on each side, within 15%, and absent where the mix leaves it out.
void expect_mixed(const SurroundSource& source, std::span<const std::int16_t> samples, int channels, std::size_t first,
                  double rate);

// Checks (as gtest expectations) that the tracks of the sources' frequencies, in interleaved
// 16-bit samples, are dealt out in turn over the channels as SoX's channel mixing deals them: in
// half a second from the middle on, the track order[k] is on channel k % channels at its share of
// the amplitude, within the tolerance, and absent elsewhere. With as many tracks as channels,
// channel k holds the track order[k] alone.
void expect_dealt(std::span<const std::int16_t> samples, int channels, std::span<const std::size_t> order, double rate,
                  double tolerance = 0.15);

// The tracks 0 to count - 1 in their order.
std::vector<std::size_t> tracks_in_order(std::size_t count);
