// cut: cuts a piece out of an audio or video file and saves it as a ringtone, MP3, Ogg Vorbis
// or WAV file.

#include "app/frame/app_view_app.h"

#include <glib.h>

int main(int argc, char** argv)
{
    // The window manager knows the program by this name (its window class).
    g_set_prgname("cut");
    CAppViewApp app(&argc, &argv);
    return ui::RunApplication(app, &argc, &argv);
}
