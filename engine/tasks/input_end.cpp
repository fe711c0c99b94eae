#include "engine/tasks/input_end.h"

#include <algorithm>

bool input_ended_early(std::uint64_t end_frame, std::uint64_t announced_frames,
                       std::optional<std::uint64_t> selection_end, double rate)
{
    if (!selection_end)
        return false;
    const std::uint64_t expected = announced_frames != 0 ? std::min(*selection_end, announced_frames) : *selection_end;
    if (end_frame >= expected)
        return false;
    // A quarter of a second, or a hundredth of what was expected when that is more.
    const double tolerance = std::max(rate / 4, static_cast<double>(expected) / 100);
    return static_cast<double>(expected - end_frame) > tolerance;
}
