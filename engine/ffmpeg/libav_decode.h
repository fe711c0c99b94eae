#pragma once
// Reads the sound track of a file through FFmpeg: the first audio stream whose decoder opens,
// delivered as interleaved signed 16-bit samples. Holds a LibavDLL reference while it exists.

#include <cstddef>
#include <cstdint>
#include <string>

struct AVFormatContext;
struct DecoderStream;

// Opens and probes the named file (a local file only, never another protocol) into a new
// input context. With a descriptor (not -1) the bytes are those of the file open on it, and the
// name gives only the hints of its format. 0 on success; else a negative number and the context
// null.
int open_input_file(AVFormatContext** context, const std::string& name, int descriptor);

// Closes an input that open_input_file opened, with its file, and sets the context to null.
void close_input_file(AVFormatContext** context);

class LibavDecode {
public:
    // Throws vl_error "Can not open {1}." when the file has no audio that FFmpeg can decode, and
    // "Can't load decode/encode engine." without FFmpeg.
    explicit LibavDecode(const std::wstring& file);
    ~LibavDecode();
    LibavDecode(const LibavDecode&) = delete;
    LibavDecode& operator=(const LibavDecode&) = delete;

    // Stores up to bytes bytes of samples; fewer only at the end of the audio, or once reading
    // the input failed (read_error).
    std::size_t read(void* destination, std::size_t bytes);

    // Positions the audio so that the next read starts at that sample frame. Audio decoded
    // before is dropped. False when FFmpeg cannot seek in the file.
    bool seek(std::int64_t frame);

    std::wstring path;
    AVFormatContext* format_context = nullptr;
    DecoderStream* stream = nullptr;
    double rate = 0.0;
    int channels = 0;
    std::int64_t frames = 0;  // announced length in sample frames; 0 when unknown
    std::uint64_t speaker_mask = 0;  // the decoder's native channel mask; 0 when it tells none
    // A regular file is read through the file open on this descriptor (held while the decoder
    // exists), so that what becomes of the file read can be asked of it; -1 for anything else.
    int descriptor = -1;
    // The error number with which reading the input failed (EIO: a device gone); 0 while none.
    // The audio then ends where the failure came.
    int read_error = 0;

private:
    bool open();
    bool open_stream();
    bool read_packet();
    bool decode_frame();
    bool take_frame();
    std::int64_t position_of(std::int64_t timestamp) const;
};
