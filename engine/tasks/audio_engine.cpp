/*
 * Counts users under one mutex: only a start from zero initialises SoX, and only the stop that
 * returns the count to zero shuts it down.
 */
#include "engine/tasks/audio_engine.h"

#include "engine/tasks/engine_status.h"
#include "engine/io/format_table.h"
#include "engine/ffmpeg/libav_format.h"

#include <sox.h>

#include <mutex>

namespace {

std::mutex engine_mutex;
int engine_users = 0;

}  // namespace

void start_audio_engine()
{
    const std::lock_guard lock(engine_mutex);
    if (engine_users++ > 0)
        return;
    sox_init();
    sox_get_globals()->output_message_handler = output_message;
    sox_format_init();
    append_format_handler(libav_format_fn, libav_input_descriptor, libav_speaker_mask);
}

void stop_audio_engine()
{
    const std::lock_guard lock(engine_mutex);
    // A stop with no matching start returns early, so the count never goes negative.
    if (engine_users == 0 || --engine_users > 0)
        return;
    sox_format_quit();
    sox_quit();
}
