#include "engine/tasks/input_end.h"

#include <algorithm>

namespace {

bool ended_before_expected(const InputEnd& end, std::optional<std::uint64_t> selection_end, double rate)
{
    if (!end.reached_end || !selection_end)
        return false;
    const std::uint64_t expected =
        end.announced_frames != 0 ? std::min(*selection_end, end.announced_frames) : *selection_end;
    if (end.frame >= expected)
        return false;
    if (!end.estimated)
        return true;
    // A quarter of a second, or a hundredth of what was expected when that is more.
    const double tolerance = std::max(rate / 4, static_cast<double>(expected) / 100);
    return static_cast<double>(expected - end.frame) > tolerance;
}

}  // namespace

InputFault input_fault(const InputEnd& end, std::optional<std::uint64_t> selection_end, double rate)
{
    switch (end.change) {
    case FileChangeKind::cut_short:
        // Cut short where the reading met its end, or beyond what the reading took.
        return end.reached_end ? InputFault::ended_early : InputFault::changed;
    case FileChangeKind::changed:
        return InputFault::changed;
    case FileChangeKind::none:
        break;
    }
    return ended_before_expected(end, selection_end, rate) ? InputFault::ended_early : InputFault::none;
}
