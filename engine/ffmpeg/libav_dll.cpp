/*
 * Loads FFmpeg's three libraries with dlopen, binds every entry point that LIBAV_ENTRY_POINTS
 * lists to the pointers in namespace libav, and checks that each library's major version matches
 * the headers. One shared instance lives in a file-scope pointer. acquire creates it when none
 * exists and otherwise counts up; release counts down and deletes it at zero, which dlcloses the
 * handles. bind fills a local Handles first and copies it to the members only when every step
 * succeeds, so a failure closes whatever had opened and nothing stays loaded.
 */
#include "engine/ffmpeg/libav_dll.h"

#include "base/log.h"
#include "base/messages.h"
#include "base/vl_error.h"
#include "engine/ffmpeg/libav_functions.h"

#include <dlfcn.h>

namespace libav {

// Each entry point becomes a null pointer with the exact type of its header declaration, so
// resolve can cast the dlsym result straight to it.
#define LIBAV_DEFINE_ENTRY_POINT(library, name) decltype(&::name) name = nullptr;
LIBAV_ENTRY_POINTS(LIBAV_DEFINE_ENTRY_POINT)
#undef LIBAV_DEFINE_ENTRY_POINT

}  // namespace libav

namespace {

// The builds whose headers the engine is compiled against.
constexpr const char* avformat_file = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);
constexpr const char* avcodec_file = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* avutil_file = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);

// Null while nothing is loaded; only acquire and release change it.
LibavDLL* instance = nullptr;

struct Handles {
    void* avformat = nullptr;
    void* avcodec = nullptr;
    void* avutil = nullptr;

    void close()
    {
        // Handles that never opened stay null and are skipped, so the same close serves a bind
        // that stopped halfway and the destructor.
        for (void** handle : {&avformat, &avcodec, &avutil}) {
            if (*handle)
                dlclose(*handle);
            *handle = nullptr;
        }
    }
};

template <class Function>
bool resolve(void* library, const char* name, Function& function)
{
    void* symbol = dlsym(library, name);
    if (!symbol) {
        write_log(L"Failed to load symbol ");
        return false;
    }
    function = reinterpret_cast<Function>(symbol);
    return true;
}

bool resolve_all(const Handles& handles)
{
// One resolve per entry point, using the handle of the library the list names; the first missing
// symbol stops the rest and fails the load.
#define LIBAV_RESOLVE_ENTRY_POINT(library, name)                                                             \
    if (!resolve(handles.library, #name, libav::name))                                                       \
        return false;
    LIBAV_ENTRY_POINTS(LIBAV_RESOLVE_ENTRY_POINT)
#undef LIBAV_RESOLVE_ENTRY_POINT
    return true;
}

// A library whose major version differs from the headers' has another binary interface.
bool same_major(const char* file, unsigned version, unsigned expected_major)
{
    if (AV_VERSION_MAJOR(version) == expected_major)
        return true;
    write_log(narrow_message("FFmpeg library {1} has major version {2}, expected {3}.", file,
                             std::to_string(AV_VERSION_MAJOR(version)), std::to_string(expected_major)));
    return false;
}

bool versions_match()
{
    // Asked only after resolve_all, because the version functions are themselves bound entry
    // points.
    return same_major(avformat_file, libav::avformat_version(), LIBAVFORMAT_VERSION_MAJOR) &&
           same_major(avcodec_file, libav::avcodec_version(), LIBAVCODEC_VERSION_MAJOR) &&
           same_major(avutil_file, libav::avutil_version(), LIBAVUTIL_VERSION_MAJOR);
}

void silent_log(void*, int, const char*, va_list)
{
}

}  // namespace

LibavDLL* LibavDLL::acquire()
{
    if (instance) {
        ++instance->ref_count;
        return instance;
    }
    // The constructor starts ref_count at 1 for this caller; when bind fails it throws before the
    // assignment, so instance stays null.
    instance = new LibavDLL();
    return instance;
}

void LibavDLL::release()
{
    // Resetting instance makes the next acquire load and bind again.
    if (instance && --instance->ref_count == 0) {
        delete instance;
        instance = nullptr;
    }
}

// Unloading FFmpeg frees nothing of use, and its dependencies' start-up allocations would be
// lost, so the engine's reference is never given back.
void LibavDLL::hold_for_process()
{
    // held is set only after acquire succeeds, so a load that threw is tried again next time.
    static bool held = false;
    if (held)
        return;
    try {
        acquire();
        held = true;
    } catch (const vl_error&) {
        // Without the libraries only their file types fail to open.
    }
}

LibavDLL::LibavDLL() : ref_count(1), avformat(nullptr), avcodec(nullptr), avutil(nullptr)
{
    if (!bind())
        VL_THROW(L"Can't load decode/encode engine.");
}

LibavDLL::~LibavDLL()
{
    Handles handles{avformat, avcodec, avutil};
    handles.close();
}

bool LibavDLL::bind()
{
    Handles handles;
    // RTLD_NOW makes an unresolved dependency fail here rather than at a later call; RTLD_LOCAL
    // keeps the symbols reachable only through dlsym on these handles.
    const int flags = RTLD_NOW | RTLD_LOCAL;
    if (!(handles.avformat = dlopen(avformat_file, flags)) ||
        !(handles.avcodec = dlopen(avcodec_file, flags)) || !(handles.avutil = dlopen(avutil_file, flags)) ||
        !resolve_all(handles) || !versions_match()) {
        handles.close();
        return false;
    }
    avformat = handles.avformat;
    avcodec = handles.avcodec;
    avutil = handles.avutil;
    // FFmpeg writes nothing of its own anywhere.
    libav::av_log_set_callback(silent_log);
    return true;
}
