#include "engine/io/first_format.h"

#include "engine/io/format_table.h"
#include "engine/io/mp3_frames.h"
#include "engine/io/ogg_links.h"

#include <optional>
#include <vector>

namespace {

// The frames of the links before the first one of another format than the first; none when
// every link has the first one's. Sends the reader of a chained file back to its first link.
std::optional<sox_uint64_t> vorbis_frames_before_change(sox_format_t* handle)
{
    const std::vector<OggLink> links = ogg_vorbis_links(read_descriptor(handle));
    if (links.size() < 2)
        return std::nullopt;
    // Its reader starts at the second link when the first one is a single page of audio.
    if (handle->seekable && handle->handler.seek)
        sox_seek(handle, 0, SOX_SEEK_SET);
    sox_uint64_t frames = 0;
    for (const OggLink& link : links) {
        if (link.rate != links.front().rate || link.channels != links.front().channels)
            return frames;
        frames += link.frames;
    }
    return std::nullopt;
}

}  // namespace

sox_uint64_t first_format_length(sox_format_t* handle, sox_uint64_t held)
{
    const unsigned channels = handle->signal.channels;
    std::optional<sox_uint64_t> frames;
    if (handled_as_vorbis(handle))
        frames = vorbis_frames_before_change(handle);
    else if (handled_as_mp3(handle) && handle->signal.rate > 0)
        frames = mp3_frames_before_change(read_descriptor(handle), static_cast<unsigned>(handle->signal.rate), channels);
    if (!frames || channels == 0)
        return held;
    const sox_uint64_t samples = *frames * channels;
    const bool unknown = held == 0 || held == SOX_IGNORE_LENGTH;
    return unknown || samples < held ? samples : held;
}
