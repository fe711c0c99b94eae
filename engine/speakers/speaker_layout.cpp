/*
 * Converts a mask to a per-channel list of single-bit positions in bit order, and a layout back to
 * the union of its bits.
 */
#include "engine/speakers/speaker_layout.h"

#include "engine/speakers/speaker_mask.h"

namespace speaker {

SpeakerLayout layout_of_mask(std::uint64_t mask, unsigned channels)
{
    SpeakerLayout layout;
    // A mismatched mask gives 0 here, so no bit is tested true and the layout comes back empty.
    const std::uint64_t known = for_channels(mask, channels);
    for (unsigned position = 0; position < position_count; ++position) {
        if (known & (std::uint64_t{1} << position))
            layout.push_back(std::uint64_t{1} << position);
    }
    return layout;
}

std::uint64_t mask_of_layout(const SpeakerLayout& layout)
{
    std::uint64_t mask = 0;
    for (const std::uint64_t position : layout)
        mask |= position;
    return mask;
}

}  // namespace speaker
