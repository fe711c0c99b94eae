#include "engine/tasks/audio_engine.h"

#include "engine/tasks/engine_status.h"
#include "engine/io/format_table.h"
#include "engine/ffmpeg/libav_dll.h"
#include "engine/ffmpeg/libav_format.h"

#include <sox.h>

#include <mutex>

namespace {

std::mutex engine_mutex;
int engine_users = 0;

// The FFmpeg libraries, once loaded, stay loaded until the process ends: unloading them frees
// nothing of use, and their dependencies' start-up allocations would be lost.
void hold_libav()
{
    static const bool held = [] {
        try {
            LibavDLL::acquire();
            return true;
        } catch (...) {
            return false;  // without them the engine runs on; only their file types fail to open
        }
    }();
    (void)held;
}

}  // namespace

void start_audio_engine()
{
    const std::lock_guard lock(engine_mutex);
    if (engine_users++ > 0)
        return;
    sox_init();
    sox_get_globals()->output_message_handler = output_message;
    sox_format_init();
    append_format_handler(libav_format_fn);
    hold_libav();
}

void stop_audio_engine()
{
    const std::lock_guard lock(engine_mutex);
    if (engine_users == 0 || --engine_users > 0)
        return;
    sox_format_quit();
    sox_quit();
}
