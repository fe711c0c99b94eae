#include "engine/tasks/source_speakers.h"

#include "engine/ffmpeg/libav_format.h"
#include "engine/io/vorbis_flac_speakers.h"
#include "engine/io/wav_speaker_mask.h"

SpeakerLayout source_speakers(BaseSource& source)
{
    const auto* file = dynamic_cast<const SingleFileSource*>(&source);
    if (!file)
        return {};
    const sox_format_t* handle = file->input->handle();
    const unsigned channels = handle->signal.channels;
    if (const std::uint64_t decoded = libav_speaker_mask(handle))
        return speaker::layout_of_mask(decoded, channels);
    if (SpeakerLayout layout = vorbis_flac_speakers(handle); !layout.empty())
        return layout;
    return speaker::layout_of_mask(wav_speaker_mask(handle), channels);
}
