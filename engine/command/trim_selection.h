#pragma once
// The part of the input that a task selects: the start and length arguments of its first
// "trim", as the program's commands give them ("trim START LENGTH").

#include "engine/command/options.h"

#include <cstdint>
#include <optional>

// The task's first "trim"; null when it has none.
const UserEffect* first_trim(const TaskParameters& parameters);

// The frame at which the selection ends at the given rate; none without a first "trim" whose
// start and length are both positions.
std::optional<std::uint64_t> selection_end(const TaskParameters& parameters, double rate);

// The frames at the given rate that the task's output is to hold: the selection of its first
// "trim" within the source (source_frames 0: length unknown), else the whole source; none when
// that is not known beforehand or another effect may change the length ("fade", which the
// program ends at the selection's end, does not count).
std::optional<std::uint64_t> expected_frames(const TaskParameters& parameters, double rate, std::uint64_t source_frames);
