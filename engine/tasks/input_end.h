#pragma once
// Whether an export's input ended well before what its selection expected of it: the end of the
// selection or the length the input announced, whichever comes first. A file cut short, or
// damaged, ends so; an MP3 whose announced length is an estimate a frame or two too long does
// not count. An export of the whole input takes everything the file holds and never ends early:
// the length a header announces may be wrong (a WAV written to a pipe, an MP3 whose tags make
// its estimate too long).

#include <cstdint>
#include <optional>

// end_frame: where the input ended; announced_frames: what its header announced, 0 when unknown;
// selection_end: none for the whole input.
bool input_ended_early(std::uint64_t end_frame, std::uint64_t announced_frames,
                       std::optional<std::uint64_t> selection_end, double rate);
