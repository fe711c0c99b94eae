#include "app/behaviors/time_selector.h"

#include <cairo.h>

#include <algorithm>
#include <string_view>

#include "app/behaviors/int_attribute.h"
#include "app/behaviors/page_behaviors.h"
#include "app/behaviors/time_text.h"

namespace {

constexpr int extra_spacing = 6;    // pixels after every character, as wide fonts allow
constexpr int text_left = 10;       // where the text begins
constexpr int spin_gap = 4;         // pixels kept free between the last digit and the spin buttons
constexpr int highlight_shift = 3;  // the highlight starts this far left of its digit
constexpr int first_digit = 1, last_digit = 9;
constexpr int default_digit = 7;    // hundreds of milliseconds, for a field focused the first time
constexpr html::color highlight_colour{183 / 255.0, 221 / 255.0, 123 / 255.0, 1};

// The characters of hh:mm:ss.mmm that hold the nine digits, and the milliseconds one unit of
// each digit is worth.
constexpr int digit_character[] = {0, 1, 3, 4, 6, 7, 9, 10, 11};
constexpr long long digit_step[] = {36000000, 3600000, 600000, 60000, 10000, 1000, 100, 10, 1};

bool is_digit_position(int position)
{
    return position >= first_digit && position <= last_digit;
}

long long step_of(int position)
{
    return is_digit_position(position) ? digit_step[position - 1] : 0;
}

// The digit shown at a position (hours modulo 100).
long long digit_at(long long t, int position)
{
    const long long s = t / 1000, m = s / 60, h = m / 60;
    const long long hours = h % 100, minutes = m - 60 * h, seconds = s - 60 * m, milliseconds = t - 1000 * s;
    const long long digits[] = {hours / 10,   hours % 10,   minutes / 10,       minutes % 10,    seconds / 10,
                                seconds % 10, milliseconds / 100, milliseconds / 10 % 10, milliseconds % 10};
    return digits[position - 1];
}

// t with the digit at the position replaced by d; t itself for a position that is no digit.
long long set_digit(int d, long long t, int position)
{
    if (!is_digit_position(position))
        return t;
    return t + (d - digit_at(t, position)) * step_of(position);
}

// Within "time_min".."time_max"; the minimum wins over a smaller maximum.
long long clamp_time(const html::element& field, long long t)
{
    t = std::min<long long>(t, read_int_attribute(field, "time_max"));
    return std::max<long long>(t, read_int_attribute(field, "time_min"));
}

void announce(const html::element& field)
{
    field.send_event(html::edit_value_changed, reason_time_changed, field);
}

void write_time(const html::element& field, long long t)
{
    write_int_attribute(field, "time", t);
    field.refresh();
    announce(field);
}

void write_focus(const html::element& field, int position)
{
    write_int_attribute(field, "focus", position);
    field.refresh();
}

// t := "time" plus (direction 1) or minus (-1) the step of the focused digit, clamped, written.
void step_time(const html::element& field, int direction)
{
    const long long step = step_of(read_int_attribute(field, "focus"));
    write_time(field, clamp_time(field, read_int_attribute(field, "time") + direction * step));
}

int next_position(int f)
{
    return f + 1 > last_digit ? first_digit : f + 1;
}

int previous_position(int f)
{
    return f - 1 == 0 ? last_digit : f - 1;
}

// The digit a key types: the main row and the numeric keypad; -1 for other keys.
int typed_digit(int key_code)
{
    if (key_code >= html::vk::digit0 && key_code <= html::vk::digit0 + 9)
        return key_code - html::vk::digit0;
    if (key_code >= html::vk::numpad0 && key_code <= html::vk::numpad9)
        return key_code - html::vk::numpad0;
    return -1;
}

// Pixels from the left of the field's content box to its spin buttons (to its right edge
// without them); -1 while the field has no place.
int text_room(const html::element& field)
{
    const auto content = field.location(html::box::content, html::relative_to::view);
    if (!content)
        return -1;
    const html::element plus = field.select_first(".time_selector_plus");
    const auto button = plus ? plus.location(html::box::border, html::relative_to::view) : std::nullopt;
    return (button ? button->left : content->right()) - content->left;
}

}  // namespace

time_selector::time_selector()
    : event_handler(html::handle_mouse | html::handle_key | html::handle_focus | html::handle_draw |
                    html::handle_behavior_event)
{
}

// Measured once, in the first field's font and size: every field shows the same. The spacing
// between the characters narrows where a wide font would run the text into the spin buttons.
const time_selector::digit_layout& time_selector::layout_for(const html::element& self)
{
    if (m_measured)
        return m_layout;
    const html::text_style style = html::element_text_style(self);
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    const std::wstring_view shape = L"00:00:00.000";
    const auto width = [&](wchar_t character) { return html::measure_text(cr, style, std::wstring(1, character)).first; };
    int widths = 0;
    for (const wchar_t character : shape)
        widths += width(character);
    int spacing = extra_spacing;
    if (const int room = text_room(self); room >= 0) {
        const int gaps = int(shape.size()) - 1;
        spacing = std::clamp((room - spin_gap - text_left - widths) / gaps, 0, extra_spacing);
    }
    const auto cell = [&](wchar_t character) { return width(character) + spacing; };
    m_layout.digit_width = cell(L'0');
    m_layout.text_height = html::measure_text(cr, style, L"0").second;
    int left = 0;
    for (size_t i = 0; i < shape.size(); ++i) {
        m_layout.character_left[i] = left;
        left += shape[i] == L'0' ? m_layout.digit_width : cell(shape[i]);
    }
    for (int i = 0; i < last_digit; ++i)
        m_layout.right_edges[i] =
            m_layout.character_left[digit_character[i]] + m_layout.digit_width + text_left - highlight_shift;
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    m_measured = true;
    return m_layout;
}

bool time_selector::on_draw(const html::element& self, html::draw_params& params)
{
    const digit_layout& layout = layout_for(self);
    const int focus = read_int_attribute(self, "focus");
    cairo_t* cr = params.cr;
    if (is_digit_position(focus)) {
        const int right = params.left + layout.right_edges[focus - 1];
        cairo_set_source_rgba(cr, highlight_colour.red, highlight_colour.green, highlight_colour.blue, 1);
        cairo_rectangle(cr, right - layout.digit_width, params.top + 1, layout.digit_width, params.height - 2);
        cairo_fill(cr);
    }
    const html::text_style style = html::element_text_style(self);
    const std::wstring text = time_text(read_int_attribute(self, "time"));
    const int top = params.top + (params.height - layout.text_height) / 2;
    for (size_t i = 0; i < text.size() && i < layout.character_left.size(); ++i)
        html::draw_text(cr, style, std::wstring(1, text[i]), params.left + text_left + layout.character_left[i], top);
    return false;  // the spin buttons are drawn by the page
}

bool time_selector::on_mouse(const html::element& self, html::mouse_params& params)
{
    if (params.is_sinking)
        return false;
    if (params.type == html::mouse_event::down) {
        const auto& edges = layout_for(self).right_edges;
        const auto hit = std::find_if(edges.begin(), edges.end(), [&](int right) { return right > params.x; });
        if (hit != edges.end())
            write_focus(self, int(hit - edges.begin()) + first_digit);
        return true;
    }
    if (params.type == html::mouse_event::wheel) {
        step_time(self, params.wheel_delta > 0 ? 1 : -1);
        return true;
    }
    return false;
}

bool time_selector::on_key(const html::element& self, html::key_params& params)
{
    using namespace html::vk;
    // Tab moves the focus; with Ctrl or Alt a key belongs to the program's or the desktop's shortcuts.
    if (params.is_sinking || params.type != html::key_event::down || params.key_code == tab ||
        (params.modifiers & (html::control_key | html::alt_key)))
        return false;
    const long long t = read_int_attribute(self, "time");
    const int f = read_int_attribute(self, "focus");
    const int code = params.key_code;
    if (const int digit = typed_digit(code); digit >= 0 || code == back) {
        write_int_attribute(self, "time", clamp_time(self, set_digit(std::max(digit, 0), t, f)));
        write_focus(self, digit >= 0 ? next_position(f) : previous_position(f));
        announce(self);
        return true;
    }
    switch (code) {
    case left: write_focus(self, previous_position(f)); break;
    case right: write_focus(self, next_position(f)); break;
    case home: write_focus(self, first_digit); break;
    case end: write_focus(self, last_digit); break;
    case up: step_time(self, 1); break;
    case down: step_time(self, -1); break;
    default: self.refresh(); break;  // swallowed
    }
    return true;
}

// The highlight goes with the keyboard focus and comes back on the same digit; moves of the
// focus within the field (to its spin buttons) change nothing.
bool time_selector::on_focus(const html::element& self, html::focus_params& params)
{
    if (params.is_sinking || (params.other && params.other.closest(".time_selector") == self))
        return false;
    const int f = read_int_attribute(self, "focus");
    if (!params.got && f > 0)
        write_focus(self, -f);
    else if (params.got && f <= 0)
        write_focus(self, f < 0 ? -f : default_digit);
    return false;
}

bool time_selector::on_event(const html::element& self, html::behavior_params& params)
{
    if (params.code == html::edit_value_changed && params.reason == reason_refresh) {
        self.refresh();
        return true;
    }
    if (params.code != html::button_press || !params.source || !self.is_ancestor_of(params.source))
        return false;
    const std::wstring kind = params.source.attribute_or("class", L"");
    if (kind != L"time_selector_plus" && kind != L"time_selector_minus")
        return false;
    step_time(self, kind == L"time_selector_plus" ? 1 : -1);
    return true;
}
