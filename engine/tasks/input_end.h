#pragma once
// What went wrong with an export's input, judged once it has been read: its file changed while it
// was read, or it ended before what its selection expected of it.
//
// A file that changed in place while it was read (written to, made longer, its time of last
// modification or of its last status change moved) gave bytes of which the export cannot tell
// which version they are: it failed, whether or not the reading reached the end of the file, since
// a selection ends before it. A file cut short ended early when the reading met the end of its
// audio; cut beyond the part that the reading took, it changed.
//
// Otherwise an input ended early when it reached its end before the end of the selection or the
// length it announced, whichever comes first: a file cut short before it was opened, or damaged.
// Only an announced length that is SoX's estimate (an MP3's, which may be a frame or two too long)
// is given a tolerance; every other length is exact. An export of the whole input takes everything
// the file holds and expects no length, since a header may announce a wrong one (a WAV written to
// a pipe, an MP3 whose tags make its estimate too long).

#include "engine/io/file_change.h"

#include <cstdint>
#include <optional>

struct InputEnd {
    std::uint64_t frame;              // where the input stopped being read
    std::uint64_t announced_frames;   // what its header announced, 0 when unknown
    bool estimated;                   // the announced length is an estimate
    bool reached_end;                 // the reading met the end of the file's audio
    FileChangeKind change;            // what became of its file while it was read
};

enum class InputFault { none, ended_early, changed };

// selection_end: none for the whole input.
InputFault input_fault(const InputEnd& end, std::optional<std::uint64_t> selection_end, double rate);
