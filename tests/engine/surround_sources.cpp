#include "surround_sources.h"

#include "support/process.h"
#include "support/tone_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr double minus_3db = 0.70710678118654752;
// Below this a frequency counts as absent; the quietest one expected is about 0.034.
constexpr double absent = 0.005;

// FFmpeg's order of six and eight channels, which it takes for a WAV that names no speakers.
const std::vector<Place> surround_5_1 = {Place::front_left,    Place::front_right,   Place::centre,
                                         Place::low_frequency, Place::left_surround, Place::right_surround};
const std::vector<Place> surround_7_1 = {Place::front_left,     Place::front_right,   Place::centre,
                                         Place::low_frequency,  Place::left_surround, Place::right_surround,
                                         Place::left_surround,  Place::right_surround};
// FFmpeg's options that make the six channels 5.1 with side speakers in place of back ones.
const std::vector<std::string> side_speakers = {"-af", "channelmap=map=0|1|2|3|4|5:channel_layout=5.1(side)"};
const std::vector<std::string> back_and_side_speakers = {"-af", "channelmap=map=0|1|2|3|4|5:channel_layout=FL+FR+BL+BR+SL+SR"};
const std::vector<Place> back_and_side_places = {Place::front_left,     Place::front_right,    Place::left_surround,
                                                 Place::right_surround, Place::left_surround, Place::right_surround};

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The gain of a place on the left (0) or right (1) side before scaling.
double side_gain(Place place, int side)
{
    switch (place) {
    case Place::front_left:
        return side == 0 ? 1 : 0;
    case Place::front_right:
        return side == 1 ? 1 : 0;
    case Place::centre:
        return minus_3db;
    case Place::left_surround:
        return side == 0 ? minus_3db : 0;
    case Place::right_surround:
        return side == 1 ? minus_3db : 0;
    case Place::low_frequency:
        return 0;
    }
    return 0;
}


// The amplitude that channel `channel` of the source should have in output channel `side` (0
// left, 1 right) of a stereo mix, or in a mono mix when `side` is -1.
double expected_amplitude(const SurroundSource& source, std::size_t channel, int side)
{
    double left = 0, right = 0;
    for (const Place place : source.places) {
        left += side_gain(place, 0);
        right += side_gain(place, 1);
    }
    const double scale = surround_amplitude / std::max(left, right);
    const Place place = source.places[channel];
    if (side < 0)
        return (side_gain(place, 0) + side_gain(place, 1)) / 2 * scale;
    return side_gain(place, side) * scale;
}

}  // namespace

const std::vector<SurroundSource>& surround_sources()
{
    // The masks: 5.1 with back speakers 0x3F, with side speakers 0x60F, 7.1 0x63F; the formats
    // whose order names 5.1 without telling back from side (Vorbis, FLAC) are taken as back.
    static const std::vector<SurroundSource> sources = {
        {"AacInMp4", "in.mp4", {"-c:a", "aac", "-b:a", "384k"}, surround_5_1, 0x3F},
        {"SixChannelWav", "in.wav", {}, surround_5_1, 0x3F},
        {"Ac3SideInMkv", "in.mkv", joined(side_speakers, {"-c:a", "ac3", "-b:a", "448k"}), surround_5_1, 0x60F},
        // A WAV whose channel mask names other speakers than the standard order.
        {"WavOfBackAndSideSpeakers", "in.wav", back_and_side_speakers, back_and_side_places, 0x633},
        // Read by SoX in the channel orders that Ogg Vorbis and FLAC define, which differ from
        // each other and from FFmpeg's.
        {"VorbisOf5_1", "in.ogg", {"-c:a", "libvorbis"}, surround_5_1, 0x3F},
        {"VorbisOf5_1Side", "in.ogg", joined(side_speakers, {"-c:a", "libvorbis"}), surround_5_1, 0x3F},
        {"VorbisOf7_1", "in.ogg", {"-c:a", "libvorbis"}, surround_7_1, 0x63F},
        {"FlacOf5_1", "in.flac", {"-c:a", "flac"}, surround_5_1, 0x3F},
        {"FlacOf5_1Side", "in.flac", joined(side_speakers, {"-c:a", "flac"}), surround_5_1, 0x3F},
        {"FlacOf7_1", "in.flac", {"-c:a", "flac"}, surround_7_1, 0x63F},
        // FLACs whose channel mask comment names other speakers than its standard order.
        {"FlacOfBackAndSideSpeakers", "in.flac", joined(back_and_side_speakers, {"-c:a", "flac"}), back_and_side_places,
         0x633},
        {"FlacNamingSideSpeakers", "in.flac",
         joined(side_speakers, {"-c:a", "flac", "-metadata", "WAVEFORMATEXTENSIBLE_CHANNEL_MASK=0x60F"}), surround_5_1,
         0x60F},
    };
    return sources;
}

std::filesystem::path make_surround_source(const SurroundSource& source, const std::filesystem::path& folder)
{
    const auto synthesised = folder / (source.conversion.empty() ? source.file : "synthesised.wav");
    const std::size_t channels = source.places.size();
    std::vector<std::string> synth = {"sox", "-D", "-n", "-r", "48000", "-c", std::to_string(channels), "-b", "16",
                                      synthesised.string(), "synth", "3"};
    for (std::size_t channel = 0; channel < channels; ++channel)
        synth.insert(synth.end(), {"sine", std::to_string(surround_frequencies[channel])});
    synth.insert(synth.end(), {"vol", std::to_string(surround_amplitude)});
    run_checked(synth);
    if (source.conversion.empty())
        return synthesised;
    const auto converted = folder / source.file;
    std::vector<std::string> convert = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", synthesised.string()};
    convert.insert(convert.end(), source.conversion.begin(), source.conversion.end());
    convert.push_back(converted.string());
    run_checked(convert);
    return converted;
}

std::filesystem::path make_unnamed_tracks(UnnamedTracks header, const std::filesystem::path& folder)
{
    const auto& sources = surround_sources();
    const SurroundSource& six_tracks =
        *std::find_if(sources.begin(), sources.end(), [](const SurroundSource& s) { return s.name == "SixChannelWav"; });
    const auto path = make_surround_source(six_tracks, folder);
    // After "RIFF", the size, "WAVE" and the format chunk's header: its tag at 20, its mask at 40.
    std::string bytes = read_file(path);
    if (header == UnnamedTracks::mask_0)
        bytes.replace(40, 4, std::string(4, '\0'));
    else
        bytes.replace(20, 2, std::string("\x01\0", 2));
    write_file(path, bytes);
    return path;
}

void expect_mixed(const SurroundSource& source, std::span<const std::int16_t> samples, int channels, std::size_t first,
                  double rate)
{
    // Half a second: a whole number of periods of every frequency.
    const auto window = static_cast<std::size_t>(rate / 2);
    ASSERT_GE(samples.size(), (first + window) * static_cast<std::size_t>(channels));
    for (int side = 0; side < channels; ++side) {
        const std::vector<std::int16_t> heard = channel_samples(samples, channels, side, first, window);
        for (std::size_t channel = 0; channel < source.places.size(); ++channel) {
            SCOPED_TRACE("output channel " + std::to_string(side) + ", source channel " + std::to_string(channel));
            const double expected = expected_amplitude(source, channel, channels == 1 ? -1 : side);
            const double level = tone_amplitude(heard, rate, surround_frequencies[channel]);
            if (expected == 0)
                EXPECT_LT(level, absent);
            else
                EXPECT_NEAR(level, expected, 0.15 * expected);
        }
    }
}

void expect_dealt(std::span<const std::int16_t> samples, int channels, std::span<const std::size_t> order, double rate,
                  double tolerance)
{
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    const auto window = static_cast<std::size_t>(rate / 2);
    ASSERT_GE(frames, window);
    const std::size_t first = frames / 2 - window / 2;
    const double share = surround_amplitude * channels / static_cast<double>(order.size());
    for (int channel = 0; channel < channels; ++channel) {
        const std::vector<std::int16_t> heard = channel_samples(samples, channels, channel, first, window);
        for (std::size_t k = 0; k < order.size(); ++k) {
            SCOPED_TRACE("output channel " + std::to_string(channel) + ", track " + std::to_string(order[k]));
            const double level = tone_amplitude(heard, rate, surround_frequencies[order[k]]);
            if (static_cast<int>(k % static_cast<std::size_t>(channels)) == channel)
                EXPECT_NEAR(level, share, tolerance * share);
            else
                EXPECT_LT(level, absent);
        }
    }
}

std::vector<std::size_t> tracks_in_order(std::size_t count)
{
    std::vector<std::size_t> tracks(count);
    std::iota(tracks.begin(), tracks.end(), std::size_t{0});
    return tracks;
}
