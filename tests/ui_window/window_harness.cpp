/*
 * Implements the shared harness. It runs tools while the GTK loop keeps turning, and it reads
 * window geometry and screen pixels through X tools. It also holds the painted view and the
 * frameless frame that the window tests drive. Both window procedures keep a record of what they
 * receive: every message for the view, system commands for the frame. Tests check these records
 * afterwards.
 */
#include "window_harness.h"

#include "support/frameless_hits.h"
#include "support/process.h"

#include "platform/ui/uri_list.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// Initialised before main, so the display environment is in place before any test creates a
// window.
const bool display = add_display_environment();

int field(const std::string& text, const std::string& label)
{
    const std::size_t at = text.find(label);
    // Answers -1 when the label is missing. Otherwise atoi skips the blanks after the label, so
    // "Width: 722" gives 722.
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

}  // namespace

int run_pumping(const std::vector<std::string>& argv)
{
    std::vector<gchar*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<gchar*>(arg.c_str()));
    args.push_back(nullptr);
    GPid pid = 0;
    // The child is not reaped automatically, so the child watch below receives its exit status. A
    // spawn failure answers -1.
    if (!g_spawn_async(nullptr, args.data(), nullptr, static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                       nullptr, nullptr, &pid, nullptr))
        return -1;
    int status = -1;
    bool done = false;
    struct Watch {
        int* status;
        bool* done;
    } watch{&status, &done};
    // An exit code of 0 becomes 0, and a nonzero exit or a signal becomes 1.
    g_child_watch_add(pid, [](GPid child, gint child_status, gpointer data) {
        auto* w = static_cast<Watch*>(data);
        *w->status = g_spawn_check_wait_status(child_status, nullptr) ? 0 : 1;
        *w->done = true;
        g_spawn_close_pid(child);
    }, &watch);
    // The tools take well under the limit; a tool stuck past it would leave the watch dangling.
    if (!pump_until([&] { return done; }))
        std::abort();
    return status;
}

XGeometry geometry_of(unsigned long xid)
{
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", xid);
    // xwininfo takes the window id in hex.
    const std::string info = run_process({"xwininfo", "-shape", "-id", id}).output;
    XGeometry g{field(info, "Absolute upper-left X:"), field(info, "Absolute upper-left Y:"), field(info, "Width:"),
                field(info, "Height:"), ""};
    const std::string label = "Window shape extents:";
    if (const std::size_t at = info.find(label); at != std::string::npos) {
        std::istringstream rest(info.substr(at + label.size()));
        // Reads only the first word after the label, the "WxH+X+Y" extents. shape stays empty when
        // xwininfo prints no such line.
        rest >> g.shape;
    }
    return g;
}

std::string pixel_of(const std::string& png, int x, int y)
{
    const std::string format = "%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) + "}]";
    // ImageMagick's pixel escape prints the colour of point (x, y), for example "srgb(204,51,51)"
    // on the caption.
    return run_process({"convert", png, "-format", format, "info:"}).output;
}

ui::LRESULT PaintedView::WindowProc(unsigned message, ui::WPARAM wparam, ui::LPARAM lparam)
{
    // Every message is recorded before it is handled, including those passed on to the default
    // procedure.
    messages.push_back({message, wparam, lparam});
    switch (message) {
    case ui::WM_NCHITTEST:
        return view_hit(*this, lparam, border, caption_height);
    case ui::WM_ERASEBKGND:
        // Returning nonzero reports the background as handled, so all drawing is left to WM_PAINT.
        return 1;
    case ui::WM_PAINT: {
        auto* cr = reinterpret_cast<cairo_t*>(wparam);
        const ui::Rect r = GetClientRect();
        // 0x33, 0x66 and 0xCC are 51, 102 and 204, which window_test reads back as body_blue. The
        // strip below is caption_red over the top caption_height rows.
        cairo_set_source_rgb(cr, 0x33 / 255.0, 0x66 / 255.0, 0xCC / 255.0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0xCC / 255.0, 0x33 / 255.0, 0x33 / 255.0);
        cairo_rectangle(cr, 0, 0, r.width(), caption_height);
        cairo_fill(cr);
        return 0;
    }
    case ui::WM_DROPFILES:
        dropped = ui::DroppedFiles(wparam);
        return 0;
    default:
        return DefWindowProc(message, wparam, lparam);
    }
}

// The returned pointer points into messages and becomes invalid once a later message makes the
// vector grow.
const PaintedView::Message* PaintedView::find(unsigned code, std::size_t from) const
{
    for (std::size_t i = from; i < messages.size(); ++i) {
        if (messages[i].code == code)
            return &messages[i];
    }
    return nullptr;
}

bool TestFrame::Create(ui::Rect rect)
{
    if (!CreateFrame(L"frame-under-test", rect) || !view.CreateChild(*this))
        return false;
    // Drops are accepted on the view, so WM_DROPFILES arrives there.
    view.DragAcceptFiles();
    return true;
}

ui::LRESULT TestFrame::WindowProc(unsigned message, ui::WPARAM wparam, ui::LPARAM lparam)
{
    switch (message) {
    case ui::WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<ui::MINMAXINFO*>(lparam);
        info->ptMinTrackSize = {722, 500};
        if (!m_wide)
            info->ptMaxTrackSize = {722, WorkArea().height() + 2 * border};
        return 0;
    }
    case ui::WM_NCHITTEST:
        return frame_hit(*this, lparam, border, caption_height);
    case ui::WM_SIZE: {
        const ui::Rect r = GetWindowRect();
        const ui::Region shape = IsZoomed() ? ui::Region::FromRect({0, 0, r.width(), r.height()})
                                            : ui::Region::RoundRect({0, 0, r.width() + 1, r.height() + 1}, corner, corner);
        // The shape is set only when it differs, so repeated size messages at the same size leave
        // it alone.
        if (!GetWindowRgn() || !(*GetWindowRgn() == shape)) {
            SetWindowRgn(shape);
        }
        return 0;
    }
    case ui::WM_SETFOCUS:
        view.SetFocus();
        return 0;
    case ui::WM_SYSCOMMAND:
        // Recorded before the default handling, so tests can see which command a press produced,
        // such as SC_MOVE.
        commands.push_back(wparam);
        return DefWindowProc(message, wparam, lparam);
    default:
        return DefWindowProc(message, wparam, lparam);
    }
}
