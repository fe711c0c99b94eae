#include "engine/io/format_table.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// libsox 14.4.2, built with plugin loading, keeps its format table in a fixed array of 256
// handlers plus the end marker.
constexpr std::size_t format_table_slots = 257;

char appended_name[] = "cut";
// Set once, while the engine starts and before any file is opened.
handler_descriptor_fn appended_descriptor = nullptr;
handler_speakers_fn appended_speakers = nullptr;

// Whether the handle's handler is SoX's handler of that (first) name.
bool handled_by(const sox_format_t* handle, const char* name)
{
    const char* const* names = handle->handler.names;
    return names && names[0] && std::strcmp(names[0], name) == 0;
}

}  // namespace

bool append_format_handler(sox_format_fn_t fn, handler_descriptor_fn descriptor, handler_speakers_fn speakers)
{
    if (descriptor)
        appended_descriptor = descriptor;
    if (speakers)
        appended_speakers = speakers;
    auto* table = const_cast<sox_format_tab_t*>(sox_get_format_fns());
    std::size_t used = 0;
    for (; used < format_table_slots && table[used].fn; ++used) {
        if (table[used].fn == fn)
            return true;
    }
    if (used + 1 >= format_table_slots)
        return false;
    table[used].name = appended_name;
    table[used].fn = fn;
    return true;
}

int read_descriptor(const sox_format_t* handle)
{
    if (handle->fp)
        return fileno(static_cast<FILE*>(handle->fp));
    return appended_descriptor ? appended_descriptor(handle) : -1;
}

std::uint64_t handler_speaker_mask(const sox_format_t* handle)
{
    return appended_speakers ? appended_speakers(handle) : 0;
}

bool handled_as_wav(const sox_format_t* handle)
{
    return handled_by(handle, "wav");
}

bool handled_as_mp3(const sox_format_t* handle)
{
    return handled_by(handle, "mp3");
}

bool handled_as_vorbis(const sox_format_t* handle)
{
    return handled_by(handle, "vorbis");
}

bool handled_as_flac(const sox_format_t* handle)
{
    return handled_by(handle, "flac");
}
