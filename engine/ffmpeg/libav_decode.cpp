#include "engine/ffmpeg/libav_decode.h"

#include "base/log.h"
#include "base/messages.h"
#include "base/text_convert.h"
#include "base/vl_error.h"
#include "engine/ffmpeg/libav_dll.h"
#include "engine/ffmpeg/libav_functions.h"
#include "engine/ffmpeg/libav_interrupt.h"
#include "engine/ffmpeg/libav_sample_convert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

// The chosen audio stream and the decoding state around it.
struct DecoderStream {
    AVStream* av_stream = nullptr;
    AVCodecContext* codec_context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int sample_rate = 0;
    std::vector<std::int16_t> out;  // the decoded frame, interleaved 16-bit
    std::size_t out_pos = 0;        // bytes of out already delivered
    std::size_t out_len = 0;        // bytes of decoded audio in out
    bool draining = false;          // the input has ended; the decoder gives what it still holds
    bool packet_pending = false;    // packet was read (while seeking) and is not yet decoded
    std::int64_t next_frame = 0;    // position of the next decoded sample frame, after a seek
    // Decoders may hold back their first output without moving its timestamp: the position
    // that the first decoded frame's timestamp gives is the origin of the positions.
    bool origin_known = false;
    std::int64_t origin = 0;
    std::int64_t seek_target = -1;  // sample frames before this position are dropped; -1: none

    ~DecoderStream()
    {
        libav::av_frame_free(&frame);
        libav::av_packet_free(&packet);
        libav::avcodec_free_context(&codec_context);
    }
};

namespace {

// Decoded before a seek target so that codecs with overlapping frames (or a bit reservoir)
// are back in step when the target is reached.
constexpr double seek_preroll_seconds = 0.1;
constexpr int max_seek_attempts = 4;

int refuse_nested_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

void log_stream(const char* pattern, unsigned index, AVCodecID id)
{
    write_log(
        narrow_message(pattern, std::to_string(index), std::to_string(id), libav::avcodec_get_name(id)));
}

// The stream's length in seconds from the stream or else the container; 0 when unknown. The
// stream is read from its first sample, as players play it, so a container's length that runs
// from the container's time 0 (Matroska's) loses the time before a stream that starts late.
double duration_seconds(const AVFormatContext& context, const AVStream& stream)
{
    if (stream.time_base.den <= 0)
        return 0.0;
    const double time_base = static_cast<double>(stream.time_base.num) / stream.time_base.den;
    if (stream.duration > 0 && stream.duration != AV_NOPTS_VALUE)
        return static_cast<double>(stream.duration) * time_base;
    if (context.duration <= 0 || context.duration == AV_NOPTS_VALUE)
        return 0.0;
    const double whole = static_cast<double>(context.duration) / AV_TIME_BASE;
    const double start = stream.start_time == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(stream.start_time) * time_base;
    return start > 0.0 && start < whole ? whole - start : whole;
}

// The speaker positions of a layout in FFmpeg's native order, one for each channel; else 0.
std::uint64_t native_mask(const AVChannelLayout& layout, int channels)
{
    return layout.order == AV_CHANNEL_ORDER_NATIVE && layout.nb_channels == channels ? layout.u.mask : 0;
}

// A descriptor that names the regular file of that name without opening it for reading (a FIFO
// put in its place is never opened by this); -1 when it is no regular file.
int open_regular_file_path(const std::string& name)
{
    const int descriptor = open(name.c_str(), O_PATH | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    struct stat info{};
    if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode))
        return descriptor;
    close(descriptor);
    return -1;
}

// The error number of a read of the input that failed (an I/O error, not its end or a stop);
// 0 while there is none. Demuxers take such a failure for the end of their data.
int input_error(const AVFormatContext& context)
{
    const int error = context.pb ? context.pb->error : 0;
    if (error >= 0 || error == AVERROR_EOF || error == AVERROR_EXIT)
        return 0;
    // FFmpeg's own codes are no system error numbers.
    const int number = AVUNERROR(error);
    return number < 4096 ? number : EIO;
}

// Opens the URL for reading, through the file protocol only.
int open_io(AVIOContext** io, const std::string& url, const AVIOInterruptCB& interrupt)
{
    AVDictionary* options = nullptr;
    libav::av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int result = libav::avio_open2(io, url.c_str(), AVIO_FLAG_READ, &interrupt, &options);
    libav::av_dict_free(&options);
    return result;
}

std::int64_t frames_of(double seconds, int rate)
{
    const double frames = seconds * rate + 0.5;
    if (!std::isfinite(frames) || frames < 1.0 || frames >= 9.0e18)
        return 0;
    return static_cast<std::int64_t>(frames);
}

}  // namespace

int open_input_file(AVFormatContext** context, const std::string& name, int descriptor)
{
    *context = nullptr;
    // The name is a local file's, never a URL: "file:" in front, and no other protocol allowed.
    const std::string url = "file:" + name;
    // A stop ends a read that waits (a pipe whose writer writes no more).
    const AVIOInterruptCB interrupt = stop_interrupt_callback(name);
    AVIOContext* io = nullptr;
    // The file open on a descriptor is opened anew through its link in /proc: the same file.
    // Without /proc (a chroot, a sandbox) it is opened by its name.
    int result = descriptor < 0 ? -1 : open_io(&io, "file:/proc/self/fd/" + std::to_string(descriptor), interrupt);
    if (result < 0)
        result = open_io(&io, url, interrupt);
    if (result < 0)
        return result;
    AVFormatContext* opened = libav::avformat_alloc_context();
    if (!opened) {
        libav::avio_closep(&io);
        return AVERROR(ENOMEM);
    }
    // The input is open already; what a container names (playlists, concatenation scripts,
    // references) is never opened: nested contexts inherit the protocol lists, this one its
    // own I/O callback.
    opened->pb = io;
    opened->protocol_whitelist = libav::av_strdup("file");
    opened->protocol_blacklist = libav::av_strdup("file");
    opened->io_open = refuse_nested_open;
    opened->interrupt_callback = interrupt;
    // Probes from 2048 bytes up to 1 MiB, doubling, as FFmpeg's own input probing does.
    result = libav::avformat_open_input(&opened, url.c_str(), nullptr, nullptr);
    if (result < 0) {
        libav::avio_closep(&io);  // the failed open has freed the context, not our I/O
        return result;
    }
    *context = opened;
    return 0;
}

void close_input_file(AVFormatContext** context)
{
    if (!*context)
        return;
    AVIOContext* io = (*context)->pb;
    libav::avformat_close_input(context);
    libav::avio_closep(&io);
}

LibavDecode::LibavDecode(const std::wstring& file) : path(file)
{
    LibavDLL::acquire();
    if (!open()) {
        LibavDLL::release();
        VL_THROW(wide_message(L"Can not open {1}.", path));
    }
}

LibavDecode::~LibavDecode()
{
    delete stream;
    close_input_file(&format_context);
    if (descriptor >= 0)
        close(descriptor);
    LibavDLL::release();
}

bool LibavDecode::open()
{
    bool opened = false;
    try {
        const std::string name = wide_to_narrow(path);
        descriptor = open_regular_file_path(name);
        if (open_input_file(&format_context, name, descriptor) < 0)
            write_log(narrow_message("Decoder::OpenFile() failed for file {1}", name));
        else if (libav::avformat_find_stream_info(format_context, nullptr) < 0)
            write_log(narrow_message("Decoder:FindInfo() failed for file {1}", name));
        else
            opened = open_stream();
    } catch (...) {
        opened = false;
    }
    if (!opened) {
        delete stream;
        stream = nullptr;
        close_input_file(&format_context);
        if (descriptor >= 0)
            close(descriptor);
        descriptor = -1;
    }
    return opened;
}

bool LibavDecode::open_stream()
{
    for (unsigned i = 0; i < format_context->nb_streams; ++i) {
        AVStream* candidate = format_context->streams[i];
        const AVCodecParameters& parameters = *candidate->codecpar;
        if (parameters.codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        const AVCodecID id = parameters.codec_id;
        const AVCodec* decoder = libav::avcodec_find_decoder(id);
        if (!decoder) {
            log_stream("Decoder::FindDecoder() failed. Index[{1}], Codec[{2} - {3}]", i, id);
            continue;
        }
        if (decoder->type != parameters.codec_type) {
            log_stream("Decoder: type mismatch, skipping. Index[{1}], Codec[{2} - {3}]", i, id);
            continue;
        }
        if (parameters.sample_rate <= 0 || parameters.ch_layout.nb_channels <= 0) {
            log_stream("Decoder: no sample rate or channel count, skipping. Index[{1}], Codec[{2} - {3}]", i,
                       id);
            continue;
        }
        auto record = new DecoderStream;
        record->av_stream = candidate;
        record->sample_rate = parameters.sample_rate;
        record->codec_context = libav::avcodec_alloc_context3(decoder);
        record->packet = libav::av_packet_alloc();
        record->frame = libav::av_frame_alloc();
        if (!record->codec_context || !record->packet || !record->frame) {
            log_stream("Decoder::Malloc() failed. Index[{1}], Codec[{2} - {3}]", i, id);
            delete record;
            continue;
        }
        record->codec_context->pkt_timebase = candidate->time_base;
        if (libav::avcodec_parameters_to_context(record->codec_context, &parameters) < 0 ||
            libav::avcodec_open2(record->codec_context, decoder, nullptr) < 0) {
            log_stream("Decoder::Open() failed. Index[{1}], Codec[{2} - {3}]", i, id);
            delete record;
            continue;
        }
        stream = record;
        rate = parameters.sample_rate;
        channels = parameters.ch_layout.nb_channels;
        speaker_mask = native_mask(record->codec_context->ch_layout, channels);
        frames = frames_of(duration_seconds(*format_context, *candidate), parameters.sample_rate);
        return true;
    }
    return false;
}

bool LibavDecode::read_packet()
{
    AVPacket* packet = stream->packet;
    for (;;) {
        libav::av_packet_unref(packet);
        const int result = libav::av_read_frame(format_context, packet);
        if (read_error == 0)
            read_error = input_error(*format_context);
        if (result < 0 || read_error != 0) {
            libav::av_packet_unref(packet);
            return false;
        }
        if (packet->stream_index == stream->av_stream->index)
            return true;
    }
}

// Converts the frame just received into out. False when it gives nothing to deliver.
bool LibavDecode::take_frame()
{
    DecoderStream& s = *stream;
    const AVFrame& frame = *s.frame;
    if (!s.origin_known) {
        s.origin_known = true;
        s.origin = frame.pts != AV_NOPTS_VALUE ? position_of(frame.pts) : 0;
    }
    if (frame.ch_layout.nb_channels != channels) {
        write_log(narrow_message("Decoder: frame of {1} channels in a stream of {2} dropped. Index[{3}]",
                                 std::to_string(frame.ch_layout.nb_channels), std::to_string(channels),
                                 std::to_string(s.av_stream->index)));
        return false;
    }
    const int count = frame.nb_samples;
    int first = 0;
    if (s.seek_target >= 0) {
        std::int64_t position = s.next_frame;
        if (frame.pts != AV_NOPTS_VALUE)
            position = position_of(frame.pts) - s.origin;
        s.next_frame = position + count;
        if (s.next_frame <= s.seek_target)
            return false;
        first = static_cast<int>(std::max<std::int64_t>(0, s.seek_target - position));
        s.seek_target = -1;
    }
    const std::size_t samples = static_cast<std::size_t>(count - first) * channels;
    s.out.resize(samples);
    if (!frame_to_s16(frame, first, count - first, s.out.data())) {
        write_log(narrow_message("Decoder: sample format {1} not supported. Index[{2}]",
                                 std::to_string(frame.format), std::to_string(s.av_stream->index)));
        return false;
    }
    s.out_pos = 0;
    s.out_len = samples * sizeof(std::int16_t);
    return s.out_len > 0;
}

// Decodes until out holds new audio. False at the end of the audio.
bool LibavDecode::decode_frame()
{
    DecoderStream& s = *stream;
    for (;;) {
        const int received = libav::avcodec_receive_frame(s.codec_context, s.frame);
        if (received == 0) {
            const bool taken = take_frame();
            libav::av_frame_unref(s.frame);
            if (taken)
                return true;
            continue;
        }
        if (received == AVERROR_EOF || s.draining)
            return false;
        // The decoder wants input (or rejected what it had): feed it the next packet.
        if (!std::exchange(s.packet_pending, false) && !read_packet()) {
            s.draining = true;
            libav::avcodec_send_packet(s.codec_context, nullptr);
            continue;
        }
        // A packet that the decoder rejects is skipped.
        libav::avcodec_send_packet(s.codec_context, s.packet);
        libav::av_packet_unref(s.packet);
    }
}

std::size_t LibavDecode::read(void* destination, std::size_t bytes)
{
    auto out = static_cast<std::uint8_t*>(destination);
    std::size_t total = 0;
    while (total < bytes) {
        DecoderStream& s = *stream;
        if (s.out_pos < s.out_len) {
            const std::size_t n = std::min(s.out_len - s.out_pos, bytes - total);
            std::memcpy(out + total, reinterpret_cast<const std::uint8_t*>(s.out.data()) + s.out_pos, n);
            s.out_pos += n;
            total += n;
        } else if (!decode_frame()) {
            break;
        }
    }
    return total;
}

// Sample frame position of a timestamp of the stream, counted from the stream's start.
std::int64_t LibavDecode::position_of(std::int64_t timestamp) const
{
    const AVStream& av_stream = *stream->av_stream;
    const std::int64_t start = av_stream.start_time == AV_NOPTS_VALUE ? 0 : av_stream.start_time;
    return libav::av_rescale_q(timestamp - start, av_stream.time_base, AVRational{1, stream->sample_rate});
}

bool LibavDecode::seek(std::int64_t frame)
{
    DecoderStream& s = *stream;
    if (!s.origin_known)
        decode_frame();  // learns the origin; what it decodes is dropped below
    const AVStream& av_stream = *s.av_stream;
    const std::int64_t preroll = static_cast<std::int64_t>(seek_preroll_seconds * s.sample_rate) +
                                 std::max(0, av_stream.codecpar->seek_preroll);
    const std::int64_t from = std::max<std::int64_t>(0, frame - preroll);
    const std::int64_t start = av_stream.start_time == AV_NOPTS_VALUE ? 0 : av_stream.start_time;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
    // Some demuxers land after the time asked for: ask again, further back, and at last go
    // to the start, until the first packet lies at or before the preroll's start.
    std::int64_t back = 0;
    for (int attempt = 0;; ++attempt) {
        const std::int64_t position =
            attempt < max_seek_attempts ? std::max<std::int64_t>(0, from - back) : 0;
        const std::int64_t target =
            position == 0 ? start
                          : start + libav::av_rescale_q(position + s.origin, AVRational{1, s.sample_rate},
                                                        av_stream.time_base);
        // A key point at or before the target; else whatever FFmpeg finds nearest.
        if (libav::avformat_seek_file(format_context, av_stream.index, lowest, target, target, 0) < 0 &&
            libav::avformat_seek_file(format_context, av_stream.index, lowest, target, highest, 0) < 0)
            return false;
        s.packet_pending = read_packet();
        if (!s.packet_pending || position == 0)
            break;
        const std::int64_t timestamp = s.packet->pts != AV_NOPTS_VALUE ? s.packet->pts : s.packet->dts;
        if (timestamp == AV_NOPTS_VALUE)
            break;
        const std::int64_t landed = position_of(timestamp) - s.origin;
        if (landed <= from)
            break;
        back = 2 * back + (landed - from) + preroll;
    }
    libav::avcodec_flush_buffers(s.codec_context);
    s.out_pos = s.out_len = 0;
    s.draining = false;
    s.next_frame = from;
    s.seek_target = frame;
    return true;
}
