/*
 * Lists the links of an Ogg Vorbis file through libvorbisfile, reading the descriptor with pread
 * at a position of its own. read_at, seek_to and tell work on one PositionedFile and are handed to
 * ov_open_callbacks. Links are collected only when the stream is seekable, and a link without info
 * or total fails the whole list.
 */
#include "engine/io/ogg_links.h"

#include <vorbis/vorbisfile.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// A read position of our own over the descriptor, so that the file's reader keeps its offset.
struct PositionedFile {
    int descriptor;
    ogg_int64_t size;
    // The position the callbacks read from; the descriptor's own offset is never moved.
    ogg_int64_t offset = 0;
};

std::size_t read_at(void* buffer, std::size_t size, std::size_t count, void* source)
{
    auto& file = *static_cast<PositionedFile*>(source);
    if (size == 0 || count == 0)
        return 0;
    ssize_t got = -1;
    do
        got = pread(file.descriptor, buffer, size * count, file.offset);
    while (got < 0 && errno == EINTR);
    if (got <= 0)
        return 0;
    file.offset += got;
    // The answer is a count of whole items: 10 bytes read with a size of 4 returns 2.
    return static_cast<std::size_t>(got) / size;
}

int seek_to(void* source, ogg_int64_t offset, int whence)
{
    auto& file = *static_cast<PositionedFile*>(source);
    // Offsets before the start are refused. Offsets past the end are allowed, and pread then reads
    // nothing there.
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.offset : file.size;
    if (base + offset < 0)
        return -1;
    file.offset = base + offset;
    return 0;
}

long tell(void* source)
{
    return static_cast<long>(static_cast<PositionedFile*>(source)->offset);
}

}  // namespace

std::vector<OggLink> ogg_vorbis_links(int descriptor)
{
    struct stat info{};
    if (descriptor < 0 || fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    PositionedFile file{descriptor, info.st_size};
    // With no close callback, ov_clear leaves the caller's descriptor open.
    const ov_callbacks callbacks{read_at, seek_to, nullptr, tell};
    OggVorbis_File vorbis;
    if (ov_open_callbacks(&file, &vorbis, nullptr, 0, callbacks) != 0)
        return {};
    std::vector<OggLink> links;
    if (ov_seekable(&vorbis)) {
        const long count = ov_streams(&vorbis);
        for (long i = 0; i < count; ++i) {
            const vorbis_info* link = ov_info(&vorbis, static_cast<int>(i));
            const ogg_int64_t frames = ov_pcm_total(&vorbis, static_cast<int>(i));
            // The list is cleared so that a caller gets every link or none.
            if (!link || frames < 0) {
                links.clear();
                break;
            }
            links.push_back({link->rate, link->channels, static_cast<std::uint64_t>(frames)});
        }
    }
    ov_clear(&vorbis);
    return links;
}
