// Stands in for libavformat with empty functions for the entry points that the engine binds.
// Built twice: lacking avio_closep, and complete but telling another major version.
#include "engine/ffmpeg/libav_entry_points.h"

#ifdef STUB_OTHER_VERSION
extern "C" __attribute__((visibility("default"))) unsigned avformat_version()
{
    return 58u << 16;
}
#define avformat_version avformat_version_defined_above
#else
#define avio_closep avio_closep_left_out
#endif

#define STUB_ENTRY_POINT(library, name) STUB_##library(name)
#define STUB_avformat(name) \
    extern "C" __attribute__((visibility("default"))) void name() {}
#define STUB_avcodec(name)
#define STUB_avutil(name)

LIBAV_ENTRY_POINTS(STUB_ENTRY_POINT)
