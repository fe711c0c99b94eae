/*
 * Only a SingleFileSource has an input to ask; any other source gives an empty layout.
 */
#include "engine/tasks/source_speakers.h"

SpeakerLayout source_speakers(BaseSource& source)
{
    const auto* file = dynamic_cast<const SingleFileSource*>(&source);
    return file ? file->input->speakers() : SpeakerLayout{};
}
