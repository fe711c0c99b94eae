#pragma once
// The speaker position of each channel of a signal, in channel order: one bit of speaker_mask.h
// for each channel. Unlike a mask it holds the channels in any order, as Ogg Vorbis and FLAC
// files define it. Empty: the positions are not known.

#include <cstdint>
#include <vector>

using SpeakerLayout = std::vector<std::uint64_t>;

namespace speaker {

// The channels of a mask in the order of its bits, when it gives one known position to each of
// that many channels; else empty.
SpeakerLayout layout_of_mask(std::uint64_t mask, unsigned channels);

// The mask of a layout's positions; 0 for an empty layout.
std::uint64_t mask_of_layout(const SpeakerLayout& layout);

}  // namespace speaker
