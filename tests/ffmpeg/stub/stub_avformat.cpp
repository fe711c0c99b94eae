// Exports every libavformat entry point that the engine binds, as empty functions, except
// avio_closep, which the renaming below moves out of the way.
#include "engine/libav_entry_points.h"

#define avio_closep avio_closep_left_out

#define STUB_ENTRY_POINT(library, name) STUB_##library(name)
#define STUB_avformat(name) \
    extern "C" __attribute__((visibility("default"))) void name() {}
#define STUB_avcodec(name)
#define STUB_avutil(name)

LIBAV_ENTRY_POINTS(STUB_ENTRY_POINT)
