// A small GTK program that offers one file for dragging: drag_source PATH X Y shows a
// 120 x 80 window titled "drag-source" at (X, Y) whose whole area drags PATH as text/uri-list.
// It tells on standard output, a line each, when a drag begins ("begin"), when a window under
// the pointer first takes the drop ("accepted") and when the drag ends ("end"), so that a test
// releases the button only once the drop will be taken.

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char* dragged_path = nullptr;

void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer)
{
    gchar* uri = g_filename_to_uri(dragged_path, nullptr, nullptr);
    gchar* uris[] = {uri, nullptr};
    gtk_selection_data_set_uris(data, uris);
    g_free(uri);
}

void tell(const char* what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}

guint accepted_check = 0;

// Polled while the drag runs: the action that the window under the pointer chose.
gboolean check_accepted(gpointer context)
{
    if (gdk_drag_context_get_selected_action(GDK_DRAG_CONTEXT(context)) == 0)
        return G_SOURCE_CONTINUE;
    tell("accepted");
    accepted_check = 0;
    return G_SOURCE_REMOVE;
}

void on_drag_begin(GtkWidget*, GdkDragContext* context, gpointer)
{
    tell("begin");
    accepted_check = g_timeout_add(20, check_accepted, context);
}

void on_drag_end(GtkWidget*, GdkDragContext*, gpointer)
{
    if (accepted_check)
        g_source_remove(accepted_check);
    accepted_check = 0;
    tell("end");
}

}  // namespace

int main(int argc, char** argv)
{
    gdk_set_allowed_backends("x11");
    if (argc != 4 || !gtk_init_check(&argc, &argv))
        return 2;
    dragged_path = argv[1];
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "drag-source");
    gtk_window_set_default_size(GTK_WINDOW(window), 120, 80);
    gtk_window_move(GTK_WINDOW(window), std::atoi(argv[2]), std::atoi(argv[3]));
    GtkWidget* area = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window), area);
    static GtkTargetEntry uri_list{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(area, GDK_BUTTON1_MASK, &uri_list, 1, GDK_ACTION_COPY);
    g_signal_connect(area, "drag-data-get", G_CALLBACK(on_drag_data_get), nullptr);
    g_signal_connect(area, "drag-begin", G_CALLBACK(on_drag_begin), nullptr);
    g_signal_connect(area, "drag-end", G_CALLBACK(on_drag_end), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
