/*
 * Creates the frameless top-level window and keeps its shape, applying it to the GTK widget
 * whenever one exists.
 */
#include "platform/ui/frame.h"

#include <gtk/gtk.h>

namespace ui {

bool Frame::CreateFrame(const std::wstring& title, Rect rect)
{
    if (IsWindow())
        return false;
    // A shape set before creation is dropped, so a new frame starts unshaped.
    m_region.reset();
    if (!CreateTopLevel(false, nullptr, rect))
        return false;
    SetWindowText(title);
    return true;
}

void Frame::SetWindowRgn(std::optional<Region> region)
{
    m_region = std::move(region);
    if (GtkWidget* widget = this->widget())
        gtk_widget_shape_combine_region(widget, m_region ? m_region->get() : nullptr);
}

}  // namespace ui
