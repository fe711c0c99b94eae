#pragma once
// The speaker positions of a task's source (engine/speakers/speaker_layout.h): those of the stream that
// FFmpeg decodes, of an Ogg Vorbis or FLAC file, or of a WAV file; empty for other files and for
// the recorder.

#include "engine/io/file_source.h"
#include "engine/speakers/speaker_layout.h"

SpeakerLayout source_speakers(BaseSource& source);
