#pragma once
// Writes interleaved signed 16-bit samples to a file through FFmpeg: the container is the one
// FFmpeg guesses from the file name (from the format type for a name without an extension, such
// as a file reached through /proc), the codec that container's default audio codec. Samples
// are queued and encoded in whole codec frames. Holds a LibavDLL reference while it exists.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVOutputFormat;
struct AVPacket;
struct AVStream;

class LibavEncode {
public:
    // Opens the file and writes its header; the rate and the channel count become the nearest
    // the encoder takes (supported_sample_rate, supported_channel_count). Throws vl_error
    // "Can not open {1}." (after logging why) and "Can't load decode/encode engine." without
    // FFmpeg.
    LibavEncode(const std::wstring& file, const std::string& type, int sample_rate, int channel_count,
                int encoder_quality);
    // Finishes the file when finish has not been called.
    ~LibavEncode();
    LibavEncode(const LibavEncode&) = delete;
    LibavEncode& operator=(const LibavEncode&) = delete;

    // Queues the samples and encodes the whole frames queued. False when encoding or writing fails.
    bool write(const void* data, std::size_t bytes);

    // Encodes the rest (a short last frame, padded for encoders that take only whole frames),
    // drains the encoder, writes the trailer and closes the file. False when any of it failed:
    // the file is then incomplete. Later calls do nothing and return the same.
    bool finish();

    // What the file is written with: the samples given to write must have this many channels
    // at this rate.
    int sample_rate() const { return rate; }
    int channel_count() const { return channels; }

private:
    bool open(const std::string& type);
    bool open_codec(const std::string& name);
    bool encode(const std::int16_t* samples, int count, const char* failure);
    bool write_packets(const char* failure);
    bool close();

    AVFormatContext* format_context = nullptr;
    const AVOutputFormat* output_format = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* codec_context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::vector<std::int16_t> queue;  // samples not yet encoded
    int frame_samples = 0;            // sample frames per encoded frame
    std::int64_t samples_sent = 0;    // sample frames given to the encoder: the next frame's pts
    bool finished = false;
    bool finish_result = false;
    std::wstring path;
    int rate;
    int channels;
    int quality;
};
