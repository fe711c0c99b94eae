#pragma once
// The speaker positions of a signal's channels as a mask: one bit for each position that a
// channel takes, the channels in the order of their bits. The bits are those of a WAV file's
// channel mask, which FFmpeg's native channel layouts share. 0: the positions are not known.

#include <bit>
#include <cstdint>

namespace speaker {

constexpr std::uint64_t front_left = 1u << 0;
constexpr std::uint64_t front_right = 1u << 1;
constexpr std::uint64_t front_centre = 1u << 2;
constexpr std::uint64_t low_frequency = 1u << 3;
constexpr std::uint64_t back_left = 1u << 4;
constexpr std::uint64_t back_right = 1u << 5;
constexpr std::uint64_t front_left_of_centre = 1u << 6;
constexpr std::uint64_t front_right_of_centre = 1u << 7;
constexpr std::uint64_t back_centre = 1u << 8;
constexpr std::uint64_t side_left = 1u << 9;
constexpr std::uint64_t side_right = 1u << 10;
constexpr std::uint64_t top_centre = 1u << 11;
constexpr std::uint64_t top_front_left = 1u << 12;
constexpr std::uint64_t top_front_centre = 1u << 13;
constexpr std::uint64_t top_front_right = 1u << 14;
constexpr std::uint64_t top_back_left = 1u << 15;
constexpr std::uint64_t top_back_centre = 1u << 16;
constexpr std::uint64_t top_back_right = 1u << 17;
constexpr unsigned position_count = 18;   // the positions that a WAV file can name

// The mask when it gives one known position to each of that many channels, else 0.
constexpr std::uint64_t for_channels(std::uint64_t mask, unsigned channels)
{
    const bool known = mask != 0 && mask >> position_count == 0 && std::popcount(mask) == static_cast<int>(channels);
    return known ? mask : 0;
}

}  // namespace speaker
