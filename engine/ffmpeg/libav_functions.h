#pragma once
// The process-wide FFmpeg entry points, bound by LibavDLL when it loads the libraries and
// called with FFmpeg's own argument lists. Only a holder of a LibavDLL reference may call them.

#ifndef __STDC_CONSTANT_MACROS
#define __STDC_CONSTANT_MACROS
#endif
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include "engine/ffmpeg/libav_entry_points.h"

namespace libav {

#define LIBAV_DECLARE_ENTRY_POINT(library, name) extern decltype(&::name) name;
LIBAV_ENTRY_POINTS(LIBAV_DECLARE_ENTRY_POINT)
#undef LIBAV_DECLARE_ENTRY_POINT

}  // namespace libav
