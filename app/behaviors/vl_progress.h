#pragma once
// The waveform slider ("vl-progress"): draws the file's waveform, the selection with a handle
// at each end and the play-position marker; the user drags the marker, either handle or the
// whole selection, sees the marker's time in the element's popup while dragging it (kept
// inside the view, its tail pointing at the marker), and every change is announced with a
// value-changed event to the element itself.
//
// Times live in the element's attributes "current_time", "full_time", "start_time" and
// "end_time" as whole milliseconds; the behavior keeps pixel positions and the drag only.
// Positions count from the left end of the waveform, which lies 7 pixels into the element.
// Setting the element's value to [max 0, min 0, max 1, min 1, ...] draws the waveform; the
// event with reason_refresh makes it read the attributes again. One instance for each
// element; UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/html/events.h"
#include "platform/html/graphics.h"

class vl_progress : public html::event_handler {
public:
    vl_progress();

    void attached(const html::element& self) override;
    bool on_mouse(const html::element& self, html::mouse_params& params) override;
    bool on_draw(const html::element& self, html::draw_params& params) override;
    bool on_event(const html::element& self, html::behavior_params& params) override;
    bool on_method(const html::element& self, html::method call, html::value& data) override;

private:
    enum class drag { none, marker, start, end, selection };

    void read_positions(const html::element& self);
    int time_at(int x, int full) const;
    void draw_picture(cairo_t* cr);
    void draw_selection(cairo_t* cr);
    void draw_waveform(const html::value& data);
    void set_cursor(const html::element& self, const wchar_t* style, int kind, html::mouse_params& params);
    void show_cursor_of_zone(const html::element& self, html::mouse_params& params);
    void press(const html::element& self, int x, int y);
    void follow(const html::element& self, int x);
    void release(const html::element& self, int x);
    void show_time_popup(const html::element& self);
    void place_time_popup(const html::element& self, const html::element& popup);
    void repaint(const html::element& self);

    drag m_drag = drag::none;
    int m_marker_x = 0;
    int m_width = 0;  // usable width: the content width less the 15 columns of the handles
    int m_start_x = 0;
    int m_end_x = 0;

    std::shared_ptr<html::image> m_bar;       // selection and handles; null when it did not load
    std::shared_ptr<html::image> m_marker;    // play-position marker; null when it did not load
    std::shared_ptr<html::image> m_waveform;  // drawn once for each value set
    std::vector<html::point> m_outline;       // room for the largest waveform, reused

    // Zones in content coordinates; the handle and selection zones follow the last drawing.
    html::rect m_seek_zone{7, 104, 669, 15};
    html::rect m_start_zone, m_end_zone, m_selection_zone;

    int m_grab = 0;            // pixels between the pointer and the dragged item when the drag began
    int m_selection_ms = 0;    // length and width of the selection when its move began
    int m_selection_width = 0;
    std::wstring m_cursor_style;
    html::canvas m_canvas;
};
