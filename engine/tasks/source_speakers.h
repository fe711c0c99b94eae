#pragma once
// The speaker positions of a task's source (engine/speakers/speaker_layout.h): those that its
// input file stated when it opened; empty for the recorder.

#include "engine/io/file_source.h"
#include "engine/speakers/speaker_layout.h"

SpeakerLayout source_speakers(BaseSource& source);
