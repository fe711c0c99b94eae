#pragma once
// What the test's own GTK windows show on the private display: the top-level windows that are
// mapped, their titles and texts, and pictures of the screen kept as test artefacts.

#include "platform/ui/window_messages.h"

#include <gdk/gdk.h>

#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

struct shown_window {
    GtkWidget* widget;
    std::string title;
    GdkWindowTypeHint type;
    ui::Rect outer;  // with the window manager's frame
};

// The top-level windows of this process that the X server shows, in GTK's order.
std::vector<shown_window> shown_windows();
// The mapped tooltip windows' texts.
std::vector<std::string> shown_tooltips();
// The mapped message boxes (dialogs titled as the program's messages).
std::vector<shown_window> shown_message_boxes();
// The mapped progress boxes (dialogs titled with a percentage).
std::vector<shown_window> shown_progress_boxes();

// Keeps the screen's part as a PNG of that name in the build folder's artefacts/.
void keep_screen(const ui::Rect& area, const std::string& name);
