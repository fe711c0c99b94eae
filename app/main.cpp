// cut: cuts a piece out of an audio or video file and saves it as a ringtone, MP3, Ogg Vorbis
// or WAV file.

#include "app/frame/app_view_app.h"
#include "base/stop_signals.h"

#include <glib.h>

int main(int argc, char** argv)
{
    // The window manager knows the program by this name (its window class).
    g_set_prgname("cut");
    // SIGTERM, SIGINT and SIGHUP stop the engine's work before the program ends by them.
    stop_signals::install();
    CAppViewApp app(&argc, &argv);
    const int exit_code = ui::RunApplication(app, &argc, &argv);
    // A stop asked for while the program started or ended.
    if (stop_signals::requested() != 0)
        stop_signals::end_by_request();
    return exit_code;
}
