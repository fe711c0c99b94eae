// Kept apart: the X11 headers' macros clash with GoogleTest's names.
#include "window_harness.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

unsigned long xid_of(const ui::Window& window)
{
    GdkWindow* gdk_window = window.widget() ? gtk_widget_get_window(window.widget()) : nullptr;
    return gdk_window ? gdk_x11_window_get_xid(gdk_window) : 0;
}
