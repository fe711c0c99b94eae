/*
 * Maps each Cursor to a CSS cursor name and sets it on the GDK window of the widget under the
 * pointer, remembering the last requested cursor.
 */
#include "platform/ui/cursor.h"

#include "platform/ui/gtk_events.h"

#include <gtk/gtk.h>

namespace ui {
namespace {

Cursor current = Cursor::arrow;

const char* css_name(Cursor cursor)
{
    switch (cursor) {
    case Cursor::hand:
        return "pointer";
    case Cursor::ibeam:
        return "text";
    case Cursor::wait:
        return "wait";
    case Cursor::size_we:
        return "ew-resize";
    case Cursor::size_ns:
        return "ns-resize";
    case Cursor::size_nwse:
        return "nwse-resize";
    case Cursor::size_nesw:
        return "nesw-resize";
    case Cursor::size_all:
        return "move";
    case Cursor::arrow:
        break;
    }
    return "default";
}

}  // namespace

void SetCursor(Cursor cursor)
{
    GtkWidget* widget = PointerWidget();
    GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
    // The call is skipped only when the cursor is unchanged and the window already has one set. A
    // window still on its default cursor gets it again.
    if (cursor == current && window && gdk_window_get_cursor(window))
        return;
    // Recorded even without a window, so CurrentCursor reports what was asked for.
    current = cursor;
    if (!window)
        return;
    // A name the theme lacks gives null, and gdk_window_set_cursor with null makes the window use
    // its parent's cursor.
    GdkCursor* shape = gdk_cursor_new_from_name(gdk_window_get_display(window), css_name(cursor));
    gdk_window_set_cursor(window, shape);
    // The window keeps its own reference.
    if (shape)
        g_object_unref(shape);
}

Cursor CurrentCursor()
{
    return current;
}

}  // namespace ui
