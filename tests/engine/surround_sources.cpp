#include "surround_sources.h"

#include "support/process.h"
#include "support/tone_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
    static const std::vector<SurroundSource> sources = {
        {"AacInMp4", "in.mp4", {"-c:a", "aac", "-b:a", "384k"}, surround_5_1},
        {"SixChannelWav", "in.wav", {}, surround_5_1},
        {"Ac3SideInMkv", "in.mkv", joined(side_speakers, {"-c:a", "ac3", "-b:a", "448k"}), surround_5_1},
        // A WAV whose channel mask names other speakers than the standard order.
        {"WavOfBackAndSideSpeakers", "in.wav", back_and_side_speakers, back_and_side_places},
        // Read by SoX in the channel orders that Ogg Vorbis and FLAC define, which differ from
        // each other and from FFmpeg's.
        {"VorbisOf5_1", "in.ogg", {"-c:a", "libvorbis"}, surround_5_1},
        {"VorbisOf5_1Side", "in.ogg", joined(side_speakers, {"-c:a", "libvorbis"}), surround_5_1},
        {"VorbisOf7_1", "in.ogg", {"-c:a", "libvorbis"}, surround_7_1},
        {"FlacOf5_1", "in.flac", {"-c:a", "flac"}, surround_5_1},
        {"FlacOf5_1Side", "in.flac", joined(side_speakers, {"-c:a", "flac"}), surround_5_1},
        {"FlacOf7_1", "in.flac", {"-c:a", "flac"}, surround_7_1},
        // A FLAC whose channel mask comment names other speakers than its standard order.
        {"FlacOfBackAndSideSpeakers", "in.flac", joined(back_and_side_speakers, {"-c:a", "flac"}), back_and_side_places},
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
