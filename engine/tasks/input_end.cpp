#include "engine/tasks/input_end.h"

#include <algorithm>

bool input_ended_early(std::uint64_t end_frame, std::uint64_t announced_frames,
                       std::optional<std::uint64_t> selection_end, double rate)
{
    std::optional<std::uint64_t> expected = selection_end;
    if (announced_frames != 0)
        expected = std::min(expected.value_or(announced_frames), announced_frames);
    if (!expected || end_frame >= *expected)
        return false;
    // A quarter of a second, or a hundredth of what was expected when that is more.
    const double tolerance = std::max(rate / 4, static_cast<double>(*expected) / 100);
    return static_cast<double>(*expected - end_frame) > tolerance;
}
