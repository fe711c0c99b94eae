#pragma once
// Whether an export's input ended well before what it was expected to deliver: the end of the
// selection or the length the input announced, whichever comes first. A file cut short while it
// was read, or damaged, ends so; an MP3 whose announced length is an estimate a frame or two too
// long does not count. An input of unknown length with no selection never ends early.

#include <cstdint>
#include <optional>

// end_frame: where the input ended; announced_frames: 0 when unknown.
bool input_ended_early(std::uint64_t end_frame, std::uint64_t announced_frames,
                       std::optional<std::uint64_t> selection_end, double rate);
