/*
 * Writes interleaved 16-bit samples to a new file through FFmpeg. The container comes from the
 * file's extension or the given type, and the encoder is that container's default audio codec,
 * with rate and channel count adjusted to what the encoder supports. The constructor holds a
 * LibavDLL reference and sets everything up through open and open_codec; any failure frees what
 * was made via close, then throws. write queues samples and encodes each full frame. finish, run
 * once with its result remembered and also called by the destructor, encodes the remainder, drains
 * the encoder, writes the trailer and closes.
 */
#include "engine/ffmpeg/libav_encode.h"

#include "base/log.h"
#include "base/messages.h"
#include "base/text_convert.h"
#include "base/vl_error.h"
#include "engine/ffmpeg/libav_dll.h"
#include "engine/ffmpeg/libav_encode_settings.h"
#include "engine/ffmpeg/libav_functions.h"
#include "engine/ffmpeg/libav_interrupt.h"
#include "engine/ffmpeg/libav_sample_convert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Bytes of 16-bit input per frame for encoders that take any number of samples (PCM).
constexpr int any_size_frame_bytes = 16384;

constexpr const char* encode_failure = "Encoder: Can't encode audio frame.";
constexpr const char* write_failure = "Encoder: Failed to write audio frame to file.";
constexpr const char* last_frame_failure = "ERROR - Couldn't write last audio frame to output file.";

std::string hex(int value)
{
    char text[16];
    // For example, 255 gives "ff".
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
    return text;
}

// Files written here are never meant to open others (segment lists, playlists).
int refuse_nested_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    // Every nested open the muxer tries fails with EPERM, so the only output is the pb opened in
    // open.
    return AVERROR(EPERM);
}

// The name whose extension picks the container: the file's own, or for a name without an
// extension the format type that the file was opened with.
std::string container_name(const std::string& name, const std::string& type)
{
    // For example, "song.mp3" stays as it is; "song" with type "ogg" becomes "file.ogg"; "song"
    // with an empty type stays "song".
    return std::filesystem::path(name).has_extension() || type.empty() ? name : "file." + type;
}

// Interleaved 16-bit when the encoder takes it, else the encoder's first choice.
AVSampleFormat sample_format_for(const AVCodec& encoder)
{
    if (!encoder.sample_fmts)
        return AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* format = encoder.sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format) {
        if (*format == AV_SAMPLE_FMT_S16)
            return AV_SAMPLE_FMT_S16;
    }
    // The samples are then converted to this format by s16_to_frame.
    return encoder.sample_fmts[0];
}

}  // namespace

LibavEncode::LibavEncode(const std::wstring& file, const std::string& type, int sample_rate, int channel_count,
                         int encoder_quality)
    : path(file), rate(sample_rate), channels(channel_count), quality(encoder_quality)
{
    // The reference is taken before open, and release balances it before the throw, because a
    // constructor that throws never reaches the destructor.
    LibavDLL::acquire();
    if (!open(type)) {
        LibavDLL::release();
        VL_THROW(wide_message(L"Can not open {1}.", path));
    }
}

LibavEncode::~LibavEncode()
{
    // A report of finish that fails does not leave a destructor.
    try {
        finish();
    } catch (...) {
    }
    LibavDLL::release();
}

bool LibavEncode::open(const std::string& type)
{
    try {
        const std::string name = wide_to_narrow(path);
        // Checked first because the rate builds the time base {1, rate} and the channel count
        // divides frame sizes.
        if (rate <= 0 || channels <= 0) {
            write_log(narrow_message("Encoder: Invalid sample rate {1} or channel count {2} for file '{3}'.",
                                     std::to_string(rate), std::to_string(channels), name));
            close();
            return false;
        }
        output_format = libav::av_guess_format(nullptr, container_name(name, type).c_str(), nullptr);
        if (!output_format) {
            write_log(narrow_message("Encoder: Can't determine format description for file '{1}'.", name));
            close();
            return false;
        }
        if (libav::avformat_alloc_output_context2(&format_context, output_format, nullptr, name.c_str()) <
                0 ||
            !format_context) {
            write_log(narrow_to_wide("Encoder: Can't allocate output format context."));
            close();
            return false;
        }
        // The format context frees protocol_whitelist itself, which is why the string is copied
        // with av_strdup. max_delay is in microseconds, so 700000 allows 0.7 s of muxing delay.
        format_context->io_open = refuse_nested_open;
        format_context->interrupt_callback = stop_interrupt_callback(name);
        format_context->protocol_whitelist = libav::av_strdup("file");
        format_context->max_delay = 700000;
        stream = libav::avformat_new_stream(format_context, nullptr);
        if (!stream) {
            write_log(narrow_message("Encoder: Can't add audio stream to output file '{1}'.", name));
            close();
            return false;
        }
        // open_codec may leave partial allocations behind; close frees whichever exist.
        if (!open_codec(name)) {
            close();
            return false;
        }
        // Formats with AVFMT_NOFILE do their own output and get no pb.
        if (!(output_format->flags & AVFMT_NOFILE)) {
            // A local file only: "file:" in front, and no other protocol allowed.
            const std::string url = "file:" + name;
            AVDictionary* options = nullptr;
            libav::av_dict_set(&options, "protocol_whitelist", "file", 0);
            // A stop ends a write that waits (a pipe that nobody reads).
            const int opened = libav::avio_open2(&format_context->pb, url.c_str(), AVIO_FLAG_WRITE,
                                                 &format_context->interrupt_callback, &options);
            // Freed whether or not the open succeeded, together with any options avio_open2 left
            // unused.
            libav::av_dict_free(&options);
            if (opened < 0) {
                write_log(narrow_message("Encoder: Can't open output file '{1}' to write. Error code is {2}.",
                                         name, std::to_string(opened)));
                close();
                return false;
            }
        }
        // Must follow avcodec_parameters_from_context, because the muxer builds the header from
        // stream->codecpar.
        const int written = libav::avformat_write_header(format_context, nullptr);
        if (written < 0) {
            write_log(narrow_message("Encoder: Can't write headers to output file '{1}'. Error code is {2}.",
                                     name, std::to_string(written)));
            close();
            return false;
        }
        return true;
    } catch (...) {
        close();
        return false;
    }
}

bool LibavEncode::open_codec(const std::string& name)
{
    const AVCodecID id = output_format->audio_codec;
    const AVCodec* encoder = libav::avcodec_find_encoder(id);
    if (!encoder) {
        write_log(narrow_message("Encoder: Can't find audio codec 0x{1}.", hex(id)));
        return false;
    }
    // From here on, rate and channels hold the values chosen from the encoder's lists rather than
    // the caller's, and write counts frames using the changed channel count.
    rate = supported_sample_rate(encoder->supported_samplerates, rate);
    channels = supported_channel_count(encoder->ch_layouts, channels);
    codec_context = libav::avcodec_alloc_context3(encoder);
    frame = libav::av_frame_alloc();
    packet = libav::av_packet_alloc();
    if (!codec_context || !frame || !packet) {
        write_log(narrow_to_wide("Encoder: Can't allocate buffer to hold encoded audio."));
        return false;
    }
    codec_context->sample_rate = rate;
    libav::av_channel_layout_default(&codec_context->ch_layout, channels);
    // With a time base of one sample, frame pts are simply counts of sample frames (samples_sent).
    codec_context->time_base = AVRational{1, rate};
    codec_context->sample_fmt = sample_format_for(*encoder);
    codec_context->bit_rate = bit_rate_for_quality(quality, channels, rate, id);
    codec_context->profile = id == AV_CODEC_ID_AAC ? FF_PROFILE_AAC_LOW : FF_PROFILE_UNKNOWN;
    // A cutoff of 0 leaves the lowpass to the encoder.
    codec_context->cutoff = 0;
    if (output_format->flags & AVFMT_GLOBALHEADER)
        codec_context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (libav::avcodec_open2(codec_context, encoder, nullptr) < 0) {
        write_log(narrow_message("Encoder: Can't open audio codec 0x{1}.", hex(id)));
        return false;
    }
    // For an encoder without a fixed frame size with 2 channels, 16384 / (2 * 2) gives 4096 sample
    // frames; max keeps at least 1 when there are more than 8192 channels.
    frame_samples = codec_context->frame_size > 0 ? codec_context->frame_size
                                                  : std::max(1, any_size_frame_bytes / (2 * channels));
    // Only a request: avformat_write_header may change it, which is why write_packets rescales
    // every packet.
    stream->time_base = codec_context->time_base;
    if (libav::avcodec_parameters_from_context(stream->codecpar, codec_context) < 0) {
        write_log(narrow_message("Encoder: Can't set output parameters for output file '{1}'.", name));
        return false;
    }
    return true;
}

bool LibavEncode::write(const void* data, std::size_t bytes)
{
    if (finished || !codec_context)
        return false;
    const auto* samples = static_cast<const std::int16_t*>(data);
    // A trailing odd byte is dropped: 5 bytes queue 2 samples.
    queue.insert(queue.end(), samples, samples + bytes / sizeof(std::int16_t));
    const std::size_t frame_length = static_cast<std::size_t>(frame_samples) * channels;
    std::size_t used = 0;
    bool ok = true;
    // Example: with frame_samples 1024 and 2 channels, frame_length is 2048, so 5000 queued
    // samples encode two frames and leave 904. The loop stops at the first failure.
    while (ok && queue.size() - used >= frame_length) {
        ok = encode(queue.data() + used, frame_samples, write_failure);
        used += frame_length;
    }
    // Erased once after the loop instead of once per frame.
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(used));
    return ok;
}

// Sends count sample frames (none: the end) to the encoder and writes the packets it gives.
bool LibavEncode::encode(const std::int16_t* samples, int count, const char* failure)
{
    int sent = 0;
    if (count > 0) {
        // Format, sample count and layout must be set before av_frame_get_buffer, which sizes the
        // buffers from them.
        frame->nb_samples = count;
        frame->format = codec_context->sample_fmt;
        frame->sample_rate = rate;
        if (libav::av_channel_layout_copy(&frame->ch_layout, &codec_context->ch_layout) < 0 ||
            libav::av_frame_get_buffer(frame, 0) < 0 || !s16_to_frame(samples, count, *frame)) {
            // Unreferencing drops the buffers and layout so the same frame can be filled again
            // next call.
            libav::av_frame_unref(frame);
            write_log(narrow_to_wide(encode_failure));
            return false;
        }
        frame->pts = samples_sent;
        samples_sent += count;
        sent = libav::avcodec_send_frame(codec_context, frame);
        libav::av_frame_unref(frame);
    } else {
        // A null frame starts draining; afterwards avcodec_receive_packet ends with AVERROR_EOF.
        sent = libav::avcodec_send_frame(codec_context, nullptr);
    }
    if (sent < 0) {
        write_log(narrow_to_wide(encode_failure));
        return false;
    }
    return write_packets(failure);
}

bool LibavEncode::write_packets(const char* failure)
{
    for (;;) {
        const int received = libav::avcodec_receive_packet(codec_context, packet);
        // EAGAIN means the encoder needs more input and EOF means it is drained; both end a normal
        // pass.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0) {
            write_log(narrow_to_wide(encode_failure));
            return false;
        }
        packet->stream_index = stream->index;
        libav::av_packet_rescale_ts(packet, codec_context->time_base, stream->time_base);
        // This call takes over the packet's data and leaves the packet blank for the next receive.
        if (libav::av_interleaved_write_frame(format_context, packet) < 0) {
            write_log(narrow_to_wide(failure));
            return false;
        }
    }
}

bool LibavEncode::finish()
{
    // A second call, for example from the destructor after an explicit finish, returns the stored
    // result without touching freed objects.
    if (finished)
        return finish_result;
    finished = true;
    bool ok = true;
    // Always less than one frame, since write has already encoded every full frame.
    const int left = static_cast<int>(queue.size() / static_cast<std::size_t>(channels));
    if (left > 0) {
        // Encoders that take only whole frames get the rest padded with silence.
        const bool short_frame_allowed = codec_context->frame_size <= 0 ||
                                         (codec_context->codec->capabilities &
                                          (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE));
        const int count = short_frame_allowed ? left : frame_samples;
        // Example: frame_samples 1024, 2 channels, 300 frames left and no short-frame capability:
        // the queue grows from 600 to 2048 samples, zero-filled, and 1024 frames are sent.
        queue.resize(static_cast<std::size_t>(count) * channels, 0);
        ok = encode(queue.data(), count, last_frame_failure);
        queue.clear();
    }
    // encode comes before && ok, so the encoder is drained even after a failed last frame;
    // likewise the trailer is attempted and close always runs.
    ok = encode(nullptr, 0, last_frame_failure) && ok;
    const int trailer = libav::av_write_trailer(format_context);
    if (trailer < 0) {
        write_log(narrow_message("Encoder: Can't write trailer to output file '{1}'. Error code is {2}.",
                                 wide_to_narrow(path), std::to_string(trailer)));
        ok = false;
    }
    ok = close() && ok;
    finish_result = ok;
    return ok;
}

// Frees what exists; false when closing the file failed.
bool LibavEncode::close()
{
    bool closed = true;
    libav::avcodec_free_context(&codec_context);
    libav::av_frame_free(&frame);
    libav::av_packet_free(&packet);
    if (format_context) {
        if (format_context->pb && !(output_format->flags & AVFMT_NOFILE)) {
            // pb->error keeps a write error from earlier, and avio_closep flushes and can fail on
            // its own.
            closed = format_context->pb->error == 0;
            if (libav::avio_closep(&format_context->pb) < 0)
                closed = false;
        }
        // The stream is owned and freed with the context, so its pointer is cleared too.
        libav::avformat_free_context(format_context);  // with its streams
        format_context = nullptr;
        stream = nullptr;
    }
    return closed;
}
