/*
 * Connects a window's GTK widget signals to handlers that turn GDK events into the layer's Deliver
 * calls or direct window calls, each run inside guarded under its own name. Coordinates are
 * floored to whole pixels and GDK modifier and button masks become MK_ flags. The widget that last
 * got a press, release or motion is remembered for PointerWidget. GtkWindows get only pointer,
 * scroll and drop signals; other widgets also get focus, drawing, size and tooltip signals.
 */
#include "platform/ui/gtk_events.h"

#include "platform/ui/input.h"
#include "platform/ui/window_ref.h"

#include "base/guarded.h"
#include "base/log.h"
#include "base/text_convert.h"

#include <gtk/gtk.h>

#include <cmath>

namespace ui {
namespace {

// Held as a GObject weak pointer, so it turns null instead of dangling when its widget is
// finalized.
GtkWidget* pointer_widget = nullptr;

// Buttons 1, 2 and 3 map to left, middle and right; other modifiers such as Alt are dropped.
WPARAM key_state(guint state)
{
    WPARAM keys = 0;
    if (state & GDK_BUTTON1_MASK)
        keys |= MK_LBUTTON;
    if (state & GDK_BUTTON3_MASK)
        keys |= MK_RBUTTON;
    if (state & GDK_BUTTON2_MASK)
        keys |= MK_MBUTTON;
    if (state & GDK_SHIFT_MASK)
        keys |= MK_SHIFT;
    if (state & GDK_CONTROL_MASK)
        keys |= MK_CONTROL;
    return keys;
}

// Any other button number, for example 8, is reported as left.
MouseButton button_of(guint button)
{
    return button == 3 ? MouseButton::right : button == 2 ? MouseButton::middle : MouseButton::left;
}

WPARAM button_key(MouseButton button)
{
    return button == MouseButton::left ? MK_LBUTTON : button == MouseButton::right ? MK_RBUTTON : MK_MBUTTON;
}

// Flooring rather than truncating keeps fractional negatives outside: x = -0.5 gives -1, not 0.
Point point_of(double x, double y)
{
    return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
}

// Skipping an unchanged widget avoids adding a second weak pointer to it.
void track_pointer(GtkWidget* widget)
{
    if (pointer_widget == widget)
        return;
    if (pointer_widget)
        g_object_remove_weak_pointer(G_OBJECT(pointer_widget), reinterpret_cast<gpointer*>(&pointer_widget));
    pointer_widget = widget;
    g_object_add_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer*>(&pointer_widget));
}

gboolean on_press(GtkWidget* widget, GdkEventButton* event, Window* window)
{
    // Double clicks are told apart by the layer itself; GTK's own are dropped.
    if (event->type != GDK_BUTTON_PRESS)
        return TRUE;
    guarded(L"ui::Window::press", [&] {
        track_pointer(widget);
        const MouseButton button = button_of(event->button);
        // A press on a focusable child widget takes the keyboard focus before the press is
        // delivered; GtkWindows are left out.
        if (!GTK_IS_WINDOW(widget) && gtk_widget_get_can_focus(widget) && !gtk_widget_has_focus(widget))
            gtk_widget_grab_focus(widget);
        // GDK's state shows what was held before this event, so the button now going down is added
        // to the keys.
        DeliverMouseDown(*window, button, point_of(event->x, event->y), key_state(event->state) | button_key(button),
                         event->time);
    });
    return TRUE;
}

gboolean on_release(GtkWidget* widget, GdkEventButton* event, Window* window)
{
    guarded(L"ui::Window::release", [&] {
        track_pointer(widget);
        const MouseButton button = button_of(event->button);
        // Likewise the state still holds the released button, so it is cleared from the keys.
        DeliverMouseUp(*window, button, point_of(event->x, event->y), key_state(event->state) & ~button_key(button));
    });
    return TRUE;
}

gboolean on_motion(GtkWidget* widget, GdkEventMotion* event, Window* window)
{
    guarded(L"ui::Window::motion", [&] {
        track_pointer(widget);
        DeliverMouseMove(*window, point_of(event->x, event->y), key_state(event->state));
    });
    // With the motion hint mask GDK sends the next motion only after this request.
    gdk_event_request_motions(event);
    return TRUE;
}

gboolean on_leave(GtkWidget*, GdkEventCrossing* event, Window* window)
{
    // Grab and ungrab crossings, such as those a button press causes, do not count as leaving.
    // FALSE lets other handlers run.
    if (event->mode == GDK_CROSSING_NORMAL)
        guarded(L"ui::Window::leave", [&] { DeliverMouseLeave(*window); });
    return FALSE;
}

gboolean on_scroll(GtkWidget*, GdkEventScroll* event, Window* window)
{
    // Only up and down become notches: GDK_SCROLL_DOWN gives -120; left, right and smooth scrolls
    // are swallowed without delivery.
    int delta = 0;
    if (event->direction == GDK_SCROLL_UP)
        delta = 120;
    else if (event->direction == GDK_SCROLL_DOWN)
        delta = -120;
    if (delta)
        guarded(L"ui::Window::wheel", [&] {
            DeliverWheel(*window, point_of(event->x, event->y), delta, key_state(event->state));
        });
    return TRUE;
}

gboolean on_focus(GtkWidget*, GdkEventFocus* event, Window* window)
{
    guarded(L"ui::Window::focus", [&] { DeliverFocus(*window, event->in); });
    return FALSE;
}

gboolean on_draw(GtkWidget*, cairo_t* cr, Window* window)
{
    guarded(L"ui::Window::paint", [&] { window->Paint(cr); });
    return TRUE;
}

void on_size_allocate(GtkWidget*, GdkRectangle* allocation, Window* window)
{
    guarded(L"ui::Window::size", [&] {
        const Rect old = WindowAccess::StoredRect(*window);
        // Only the size comes from GTK; the stored position stays, so stored {10, 20, 110, 70}
        // with a 200 by 80 allocation gives {10, 20, 210, 100}.
        WindowAccess::MoveTo(*window, {old.left, old.top, old.left + allocation->width, old.top + allocation->height},
                             SIZE_RESTORED);
    });
}

gboolean on_query_tooltip(GtkWidget*, gint x, gint y, gboolean keyboard_mode, GtkTooltip* tooltip, Window* window)
{
    bool shown = false;
    // Keyboard-mode queries show no tip; returning false tells GTK to show none.
    if (!keyboard_mode)
        guarded(L"ui::Window::tooltip", [&] {
            const std::optional<ToolTip> tip = window->ToolTipAt({x, y});
            if (!tip || tip->text.empty())
                return;
            gtk_tooltip_set_text(tooltip, wide_to_narrow(tip->text).c_str());
            // GTK keeps the tip only while the pointer stays inside this area and asks again
            // outside it.
            const GdkRectangle area{tip->area.left, tip->area.top, tip->area.width(), tip->area.height()};
            gtk_tooltip_set_tip_area(tooltip, &area);
            shown = true;
        });
    return shown;
}

void on_drop(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint time, Window* window)
{
    bool delivered = false;
    guarded(L"ui::Window::drop", [&] {
        const guchar* bytes = gtk_selection_data_get_data(data);
        const gint length = gtk_selection_data_get_length(data);
        if (bytes && length > 0)
            delivered = DeliverUriList(*window, std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)));
    });
    // Reached even when guarded caught a failure, so every drop is finished; FALSE asks the source
    // not to delete the data.
    gtk_drag_finish(context, delivered, FALSE, time);
}

}  // namespace

void ConnectWindowEvents(Window& window, GtkWidget* widget)
{
    // The motion hint mask pairs with gdk_event_request_motions in on_motion.
    gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                      GDK_POINTER_MOTION_HINT_MASK | GDK_SCROLL_MASK | GDK_LEAVE_NOTIFY_MASK |
                                      GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
    g_signal_connect(widget, "button-press-event", G_CALLBACK(on_press), &window);
    g_signal_connect(widget, "button-release-event", G_CALLBACK(on_release), &window);
    g_signal_connect(widget, "motion-notify-event", G_CALLBACK(on_motion), &window);
    g_signal_connect(widget, "leave-notify-event", G_CALLBACK(on_leave), &window);
    g_signal_connect(widget, "scroll-event", G_CALLBACK(on_scroll), &window);
    // This signal arrives only once ApplyDropTarget has made the widget a drop target.
    g_signal_connect(widget, "drag-data-received", G_CALLBACK(on_drop), &window);
    // A top-level window draws its children and keeps its own size, focus and keys (TopLevel).
    if (!GTK_IS_WINDOW(widget)) {
        g_signal_connect(widget, "focus-in-event", G_CALLBACK(on_focus), &window);
        g_signal_connect(widget, "focus-out-event", G_CALLBACK(on_focus), &window);
        g_signal_connect(widget, "draw", G_CALLBACK(on_draw), &window);
        g_signal_connect(widget, "size-allocate", G_CALLBACK(on_size_allocate), &window);
        gtk_widget_set_has_tooltip(widget, TRUE);
        g_signal_connect(widget, "query-tooltip", G_CALLBACK(on_query_tooltip), &window);
    }
}

void ApplyDropTarget(GtkWidget* widget, bool accept)
{
    // Static so the entry outlives the call. GTK_DEST_DEFAULT_ALL lets GTK highlight, request the
    // data on drop and so call on_drop.
    static GtkTargetEntry uri_list{const_cast<gchar*>("text/uri-list"), 0, 0};
    if (accept)
        gtk_drag_dest_set(widget, GTK_DEST_DEFAULT_ALL, &uri_list, 1, GDK_ACTION_COPY);
    else
        gtk_drag_dest_unset(widget);
}

GtkWidget* PointerWidget()
{
    return pointer_widget;
}

}  // namespace ui
