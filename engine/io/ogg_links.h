#pragma once
// The links of an Ogg Vorbis file, as libvorbisfile sees them. A stream recorded from a station
// or files joined end to end hold one link after another, and each link may have its own rate
// and channel count.

#include <cstdint>
#include <vector>

struct OggLink {
    long rate;
    int channels;
    std::uint64_t frames;
};

// The links of the Ogg Vorbis file read through the descriptor, in order. Only the links' headers
// and a few pages near their ends are read, through pread, so the descriptor's offset stays
// where it is. Empty when the file is not a seekable Ogg Vorbis file.
std::vector<OggLink> ogg_vorbis_links(int descriptor);
