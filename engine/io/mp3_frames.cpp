#include "engine/io/mp3_frames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Reads a file forward through pread, a large piece at a time.
class ForwardReader {
public:
    ForwardReader(int descriptor, std::uint64_t size) : m_descriptor(descriptor), m_size(size), m_buffer(1 << 18) {}

    std::uint64_t size() const { return m_size; }

    // The `count` bytes at the position; nullptr when the file holds fewer or cannot be read.
    const unsigned char* at(std::uint64_t position, std::size_t count)
    {
        if (position + count > m_size)
            return nullptr;
        if (position < m_start || position + count > m_start + m_filled) {
            m_start = position;
            m_filled = 0;
            const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(m_buffer.size(), m_size - position));
            while (m_filled < wanted) {
                const ssize_t got = pread(m_descriptor, m_buffer.data() + m_filled, wanted - m_filled,
                                          static_cast<off_t>(m_start + m_filled));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    break;
                m_filled += static_cast<std::size_t>(got);
            }
            if (m_filled < count)
                return nullptr;
        }
        return m_buffer.data() + (position - m_start);
    }

private:
    int m_descriptor;
    std::uint64_t m_size;
    std::vector<unsigned char> m_buffer;
    std::uint64_t m_start = 0;
    std::size_t m_filled = 0;
};

struct Frame {
    unsigned rate;
    unsigned channels;
    unsigned bytes;            // header included
    unsigned samples;          // the sample frames it decodes to
    bool layer3;
    bool mpeg1;
    unsigned side_start;       // where a Layer III frame's side information starts
    unsigned main_data_bytes;  // what a Layer III frame adds to the decoder's reservoir
};

// The frame whose header is at b; none for a header that is not valid or a free-format one, whose
// size its header does not tell.
std::optional<Frame> frame_at(const unsigned char* b)
{
    if (b[0] != 0xff || (b[1] & 0xe0) != 0xe0)
        return std::nullopt;
    const unsigned version = (b[1] >> 3) & 3;   // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const unsigned layer = 4 - ((b[1] >> 1) & 3);
    const unsigned bitrate_index = b[2] >> 4;
    const unsigned rate_index = (b[2] >> 2) & 3;
    if (version == 1 || layer == 4 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3)
        return std::nullopt;
    // kbit/s: MPEG-1 layers I, II, III; MPEG-2 and 2.5 layer I; MPEG-2 and 2.5 layers II and III.
    static constexpr unsigned short kbits[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    };
    static constexpr unsigned mpeg1_rates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const unsigned table = mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
    const unsigned bits_per_second = kbits[table][bitrate_index] * 1000u;
    const unsigned rate = mpeg1_rates[rate_index] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const unsigned padding = (b[2] >> 1) & 1;
    const unsigned channels = (b[3] >> 6) == 3 ? 1 : 2;

    Frame frame{rate, channels, 0, 0, layer == 3, mpeg1, 0, 0};
    if (layer == 1) {
        frame.bytes = (12 * bits_per_second / rate + padding) * 4;
        frame.samples = 384;
    } else {
        frame.samples = layer == 2 || mpeg1 ? 1152 : 576;
        frame.bytes = frame.samples / 8 * bits_per_second / rate + padding;
    }
    if (frame.layer3) {
        const unsigned crc = (b[1] & 1) ? 0 : 2;
        const unsigned side = mpeg1 ? (channels == 1 ? 17 : 32) : (channels == 1 ? 9 : 17);
        frame.side_start = 4 + crc;
        if (frame.bytes < frame.side_start + side)
            return std::nullopt;
        frame.main_data_bytes = frame.bytes - frame.side_start - side;
    }
    return frame;
}

// The bytes of the ID3 tag (version 2 with its footer, or version 1) at the position; 0 for none.
std::uint64_t tag_bytes(ForwardReader& file, std::uint64_t position)
{
    if (const unsigned char* b = file.at(position, 10);
        b && std::memcmp(b, "ID3", 3) == 0 && b[3] != 0xff && b[4] != 0xff && (b[6] | b[7] | b[8] | b[9]) < 0x80) {
        const std::uint64_t size = (std::uint64_t{b[6]} << 21) | (b[7] << 14) | (b[8] << 7) | b[9];
        return 10 + size + ((b[5] & 0x10) ? 10 : 0);
    }
    if (const unsigned char* b = file.at(position, 128); b && std::memcmp(b, "TAG", 3) == 0)
        return 128;
    return 0;
}

// The frame at the position when it is whole and the file goes on after it as a stream does: with
// the next frame's header, a tag or its end.
std::optional<Frame> followed_frame(ForwardReader& file, std::uint64_t position)
{
    const unsigned char* b = file.at(position, 4);
    const std::optional<Frame> frame = b ? frame_at(b) : std::nullopt;
    if (!frame)
        return std::nullopt;
    const std::uint64_t next = position + frame->bytes;
    if (next > file.size())
        return std::nullopt;
    if (next == file.size() || tag_bytes(file, next) != 0)
        return frame;
    const unsigned char* following = file.at(next, 4);
    return following && frame_at(following) ? frame : std::nullopt;
}

// A Layer III frame takes its main data from as far back as its side information says; the
// decoder skips one that reaches back further than the frames it has read since it last
// synchronised.
bool decodable(ForwardReader& file, std::uint64_t position, const Frame& frame, std::uint64_t reservoir)
{
    if (!frame.layer3)
        return true;
    const unsigned char* side = file.at(position + frame.side_start, 2);
    if (!side)
        return false;
    const unsigned main_data_begin = frame.mpeg1 ? (side[0] << 1) | (side[1] >> 7) : side[0];
    return main_data_begin <= reservoir;
}

}  // namespace

std::optional<std::uint64_t> mp3_frames_before_change(int descriptor, unsigned rate, unsigned channels)
{
    struct stat info{};
    if (descriptor < 0 || fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    ForwardReader file(descriptor, static_cast<std::uint64_t>(info.st_size));
    struct Other {
        unsigned rate;
        unsigned channels;
        std::uint64_t decoded_before;
    };
    std::optional<Other> other;   // the last frame, when it is of another format
    bool own_seen = false;
    std::uint64_t decoded = 0;
    std::uint64_t reservoir = 0;
    for (std::uint64_t position = 0; position < file.size();) {
        if (const std::uint64_t tag = tag_bytes(file, position)) {
            position += tag;
            reservoir = 0;
            continue;
        }
        const std::optional<Frame> frame = followed_frame(file, position);
        if (!frame) {   // not a stream here: the decoder looks for the next frame
            ++position;
            reservoir = 0;
            continue;
        }
        if (frame->rate == rate && frame->channels == channels) {
            own_seen = true;
            other.reset();
        } else if (other && other->rate == frame->rate && other->channels == frame->channels) {
            return own_seen ? std::optional(other->decoded_before) : std::nullopt;
        } else {
            other = Other{frame->rate, frame->channels, decoded};
        }
        if (decodable(file, position, *frame, reservoir))
            decoded += frame->samples;
        reservoir += frame->main_data_bytes;
        position += frame->bytes;
    }
    return std::nullopt;
}
