#pragma once
// The program's SoX format handler "use libav": MP4/M4A audio and the common video containers,
// read and written through FFmpeg. The engine appends it to SoX's format table at start-up.

#include <sox.h>

const sox_format_handler_t* libav_format_fn();
