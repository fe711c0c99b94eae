#pragma once
// Where an MPEG audio file changes its rate or channel count. Files joined end to end may do so
// from one part to the next; SoX's MP3 reader keeps the first frame's and would read what follows
// too slow or too fast, or one channel of two.

#include <cstdint>
#include <optional>

// The sample frames that the file read through the descriptor decodes to before the first place
// where its frames change for good (two in a row) to another rate or channel count than `rate`
// and `channels`. Frames are followed by their headers, tags are skipped, and the frames that the
// decoder cannot decode for want of earlier data after a start or a loss of sync are not counted.
// None when the format never changes or the file does not start in that format. The whole file is
// read through pread; the descriptor's offset stays where it is.
std::optional<std::uint64_t> mp3_frames_before_change(int descriptor, unsigned rate, unsigned channels);
