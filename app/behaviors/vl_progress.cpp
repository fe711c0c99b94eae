#include "app/behaviors/vl_progress.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "app/behaviors/int_attribute.h"
#include "app/behaviors/page_behaviors.h"
#include "app/behaviors/time_text.h"
#include "platform/html/view.h"

namespace {

// The waveform picture: one column for each pair, drawn 7 pixels right and 12 down.
constexpr int waveform_width = 1000;
constexpr int waveform_height = 101;
constexpr int waveform_left = 7;
constexpr int waveform_top = 12;
constexpr double zero_line = 48;   // y of the sample value 0
constexpr double amplitude = 43;   // pixels from 0 to 1
constexpr int handle_width = 15;   // columns of each handle, and of the marker picture
constexpr int handle_height = 12;  // rows of the handles above the waveform
constexpr int bar_rows = 107;      // rows of the bar picture in use
constexpr int popup_gap = 4;       // pixels between the element's bottom and the time popup
// The popup's tail picture (its background) starts this far left of the marker picture's left
// column when the popup is not moved, so that it points at the middle of the marker's line.
constexpr int tail_left = 3;
// Positions beyond any screen stop here, so the arithmetic on them stays in range.
constexpr double farthest_position = 1 << 24;

// p limited to 0..high; 0 when high is below 0.
int limit(int p, int high)
{
    return std::max(0, std::min(p, high));
}

std::shared_ptr<html::image> load_picture(const html::element& self, const std::string& url)
{
    html::view* page = self.owner_view();
    const auto bytes = page ? page->load_data(url) : std::nullopt;
    return bytes ? html::image::from_png(*bytes) : nullptr;
}

}  // namespace

vl_progress::vl_progress()
    : event_handler(html::handle_mouse | html::handle_draw | html::handle_behavior_event | html::handle_method_call)
{
    m_outline.reserve(2 * waveform_width);
}

void vl_progress::attached(const html::element& self)
{
    read_positions(self);
    m_marker = load_picture(self, "res-vl:sliderpos.png");
    m_bar = load_picture(self, "res-vl:sliderfront.png");
    m_waveform = html::image::blank(waveform_width, waveform_height);
}

void vl_progress::read_positions(const html::element& self)
{
    const auto box = self.location(html::box::content, html::relative_to::view);
    m_width = (box ? box->width : 0) - handle_width;
    if (m_width <= 0)
        return;
    const int full = read_int_attribute(self, "full_time");
    const auto position = [&](const char* name) {
        if (full < 1)
            return 0;
        const double x = double(m_width) * read_int_attribute(self, name) / full + 0.5;
        return static_cast<int>(std::clamp(x, -farthest_position, farthest_position));
    };
    m_marker_x = position("current_time");
    m_start_x = position("start_time");
    m_end_x = position("end_time");
}

// The time of a position: one millisecond more than the exact share (so that only x = 0
// gives 0), never above the full time.
int vl_progress::time_at(int x, int full) const
{
    if (x <= 0 || m_width <= 0)
        return 0;
    return static_cast<int>(std::min<std::int64_t>(full, std::int64_t(x) * full / m_width + 1));
}

bool vl_progress::on_draw(const html::element&, html::draw_params& params)
{
    if (m_canvas.prepare(params.width, params.height)) {
        cairo_t* cr = cairo_create(m_canvas.picture()->surface());
        draw_picture(cr);
        cairo_destroy(cr);
    }
    m_canvas.paint(params.cr, params.left, params.top);
    return false;
}

void vl_progress::draw_picture(cairo_t* cr)
{
    if (m_width <= 0)
        return;
    if (m_waveform)
        m_waveform->draw(cr, waveform_left, waveform_top);
    if (m_end_x >= m_start_x)
        draw_selection(cr);
    if (m_marker && m_marker_x >= 0)
        m_marker->draw(cr, m_marker_x, waveform_top);
}

// The bar covers s to e + 14: the picture's first columns from s, and its last 15 (the end
// handle) at e; a selection too narrow for both handles shows half of each.
void vl_progress::draw_selection(cairo_t* cr)
{
    const int s = m_start_x, e = m_end_x;
    const bool split = e - s + 1 <= handle_width + 1;
    const int first = split ? (e + handle_width - s) / 2 : e - s;
    const int second = split ? e + handle_width - s - first : handle_width;
    m_selection_zone = {s + waveform_left, waveform_top, e - s, bar_rows - waveform_top};
    m_start_zone = {s, 0, split ? first : handle_width, handle_height};
    m_end_zone = {s + first, 0, second, handle_height};
    if (!m_bar)
        return;
    const int w = m_bar->width();
    m_bar->draw_part(cr, {s, 0, first, bar_rows}, {0, 0, first, bar_rows});
    m_bar->draw_part(cr, {s + first, 0, second, bar_rows}, {w - second, 0, second, bar_rows});
}

// The largest values run along the top from left to right and the smallest back along the
// bottom. Pairs beyond the picture's width are left out.
void vl_progress::draw_waveform(const html::value& data)
{
    if (!m_waveform)
        return;
    const html::value::array* items = data.array_data();
    const size_t pairs = items ? std::min<size_t>(items->size() / 2, waveform_width) : 0;
    const auto y_of = [&](size_t index) { return zero_line - (*items)[index].to_float().value_or(0) * amplitude; };
    m_outline.clear();
    for (size_t i = 0; i < pairs; ++i)
        m_outline.push_back({double(i), y_of(2 * i)});
    for (size_t i = pairs; i-- > 0;)
        m_outline.push_back({double(i), y_of(2 * i + 1)});
    m_waveform->clear();
    cairo_t* cr = cairo_create(m_waveform->surface());
    html::fill_polygon(cr, m_outline, {100, 0}, {100, 300},
                       {{0.0, {0, 1, 1, 56 / 255.0}}, {1.0, {0, 0, 1, 1}}}, {75 / 255.0, 75 / 255.0, 200 / 255.0, 1});
    cairo_destroy(cr);
}

bool vl_progress::on_method(const html::element& self, html::method call, html::value& data)
{
    if (call != html::method::set_value)
        return false;
    draw_waveform(data);
    repaint(self);
    return true;
}

bool vl_progress::on_event(const html::element& self, html::behavior_params& params)
{
    if (params.code != html::edit_value_changed || params.reason != reason_refresh)
        return false;
    if (m_drag != drag::marker)
        read_positions(self);
    repaint(self);
    return true;
}

void vl_progress::repaint(const html::element& self)
{
    m_canvas.mark_dirty();
    self.refresh();
}

bool vl_progress::on_mouse(const html::element& self, html::mouse_params& params)
{
    using html::mouse_event;
    if (params.type == mouse_event::leave)
        set_cursor(self, L"default", html::cursor_arrow, params);
    if (!params.is_sinking)
        return false;
    if (params.type == mouse_event::move && m_drag == drag::none)
        show_cursor_of_zone(self, params);
    else if (params.type == mouse_event::move)
        follow(self, params.x);
    else if (params.type == mouse_event::down && (params.buttons & html::main_button) && m_drag == drag::none)
        press(self, params.x, params.y);
    else if (params.type == mouse_event::up && m_drag != drag::none)
        release(self, params.x);
    return false;
}

void vl_progress::set_cursor(const html::element& self, const wchar_t* style, int kind, html::mouse_params& params)
{
    params.cursor = kind;
    if (m_cursor_style == style)
        return;
    m_cursor_style = style;
    self.set_style_attribute("cursor", style);
}

void vl_progress::show_cursor_of_zone(const html::element& self, html::mouse_params& params)
{
    const int x = params.x, y = params.y;
    if (m_seek_zone.contains(x, y))
        set_cursor(self, L"pointer", html::cursor_hand, params);
    else if (m_start_zone.contains(x, y) || m_end_zone.contains(x, y))
        set_cursor(self, L"w-resize", html::cursor_we_resize, params);
    else if (m_selection_zone.contains(x, y))
        set_cursor(self, L"move", html::cursor_move, params);
    else
        set_cursor(self, L"default", html::cursor_arrow, params);
}

void vl_progress::press(const html::element& self, int x, int y)
{
    if (m_seek_zone.contains(x, y)) {
        m_grab = waveform_left;
        m_marker_x = limit(x - m_grab, m_width);
        m_drag = drag::marker;
        repaint(self);
    } else if (m_start_zone.contains(x, y)) {
        m_grab = x - m_start_x;
        m_drag = drag::start;
    } else if (m_end_zone.contains(x, y)) {
        m_grab = x - m_end_x;
        m_drag = drag::end;
    } else if (m_selection_zone.contains(x, y)) {
        m_selection_ms = read_int_attribute(self, "end_time") - read_int_attribute(self, "start_time");
        m_selection_width = m_end_x - m_start_x;
        m_grab = x - m_start_x;
        m_drag = drag::selection;
    }
    if (m_drag == drag::none)
        return;
    self.set_state(html::state_active, 0);
    self.set_capture();
    if (m_drag == drag::marker)
        show_time_popup(self);
}

void vl_progress::show_time_popup(const html::element& self)
{
    const html::element popup = self.select_first("popup");
    if (!popup || self.has_state(html::state_owns_popup))
        return;
    popup.set_inner_text(time_text(time_at(m_marker_x, read_int_attribute(self, "full_time"))));
    if (const auto box = self.location(html::box::content, html::relative_to::view)) {
        popup.show_popup_at(box->left + m_marker_x, box->bottom() + popup_gap, self);
        place_time_popup(self, popup);
    }
}

// The popup stands with its left edge at the marker, moved left as far as it takes to stay
// inside the view (and never left of it); its tail moves the other way, so it keeps pointing
// at the marker.
void vl_progress::place_time_popup(const html::element& self, const html::element& popup)
{
    const auto box = self.location(html::box::content, html::relative_to::view);
    const auto shown = popup.location(html::box::border, html::relative_to::view);
    const html::view* page = self.owner_view();
    if (!box || !shown || !page)
        return;
    const int wanted = box->left + m_marker_x;
    const int left = std::max(0, std::min(wanted, page->width() - shown->width));
    popup.set_style_attribute("left", std::to_wstring(left) + L"px");
    popup.set_style_attribute("background-position", std::to_wstring(tail_left + wanted - left) + L"px 0");
}

// Moves the dragged item to the pointer; a moved handle or selection writes its times and
// says so.
void vl_progress::follow(const html::element& self, int x)
{
    const int p = x - m_grab;
    const int full = read_int_attribute(self, "full_time");
    switch (m_drag) {
    case drag::none:
        return;
    case drag::marker: {
        m_marker_x = limit(p, m_width);
        repaint(self);
        const html::element popup = self.select_first("popup");
        if (popup.is_popup_shown()) {
            popup.set_inner_text(time_text(time_at(m_marker_x, full)));
            place_time_popup(self, popup);
        }
        return;
    }
    case drag::start:
        m_start_x = limit(p, m_end_x - 1);
        repaint(self);
        write_int_attribute(self, "start_time", time_at(m_start_x, full));
        break;
    case drag::end:
        m_end_x = limit(std::max(p, m_start_x + 1), m_width);
        repaint(self);
        write_int_attribute(self, "end_time", time_at(m_end_x, full));
        break;
    case drag::selection: {
        m_start_x = limit(p, m_width - m_selection_width);
        m_end_x = m_start_x + m_selection_width;
        repaint(self);
        // The side away from the track's right end keeps its exact time; the selection keeps
        // its length.
        const long long start = m_end_x < m_width ? time_at(m_start_x, full) : time_at(m_end_x, full) - m_selection_ms;
        write_int_attribute(self, "start_time", start);
        write_int_attribute(self, "end_time", start + m_selection_ms);
        break;
    }
    }
    self.send_event(html::edit_value_changed, reason_time_changed, self);
}

void vl_progress::release(const html::element& self, int x)
{
    if (const html::element popup = self.select_first("popup"))
        popup.hide_popup();
    html::element::release_capture(self);
    self.set_state(0, html::state_active);
    follow(self, x);
    const drag finished = std::exchange(m_drag, drag::none);
    repaint(self);
    if (finished != drag::marker)
        return;
    write_int_attribute(self, "current_time", time_at(m_marker_x, read_int_attribute(self, "full_time")));
    self.send_event(html::edit_value_changed, reason_position_changed, self);
}
