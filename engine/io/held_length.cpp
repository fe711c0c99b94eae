#include "engine/io/held_length.h"

#include "engine/io/format_table.h"

#include <sys/stat.h>

#include <cstdio>

namespace {

// Bytes of one sample of the encoding when every sample has the same size; 0 otherwise.
unsigned fixed_sample_bytes(const sox_encodinginfo_t& encoding)
{
    switch (encoding.encoding) {
    case SOX_ENCODING_SIGN2:
    case SOX_ENCODING_UNSIGNED:
    case SOX_ENCODING_FLOAT:
    case SOX_ENCODING_ULAW:
    case SOX_ENCODING_ALAW:
        return encoding.bits_per_sample % 8 == 0 ? encoding.bits_per_sample / 8 : 0;
    default:
        return 0;
    }
}

}  // namespace

sox_uint64_t held_length(sox_format_t* handle)
{
    const sox_uint64_t announced = handle->signal.length;
    const unsigned sample_bytes = fixed_sample_bytes(handle->encoding);
    auto* stream = static_cast<FILE*>(handle->fp);
    if (announced == 0 || announced == SOX_IGNORE_LENGTH || !handled_as_wav(handle) || sample_bytes == 0 ||
        handle->signal.channels == 0 || !stream)
        return announced;
    struct stat info{};
    const off_t data_start = ftello(stream);
    if (data_start < 0 || fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < data_start)
        return announced;
    const sox_uint64_t frame_bytes = sample_bytes * handle->signal.channels;
    const sox_uint64_t held = static_cast<sox_uint64_t>(info.st_size - data_start) / frame_bytes * handle->signal.channels;
    return held < announced ? held : announced;
}
