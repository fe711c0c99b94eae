#pragma once
// Turns the GTK events of a window's widget into the layer's input and messages.
// Internal to the window layer.

typedef struct _GtkWidget GtkWidget;

namespace ui {

class Window;

void ConnectWindowEvents(Window& window, GtkWidget* widget);
void ApplyDropTarget(GtkWidget* widget, bool accept);
// The window that last got pointer input from GTK, whose widget shows the cursor.
GtkWidget* PointerWidget();

}  // namespace ui
