/*
 * Keeps the text being edited, with its caret and anchor, apart from the committed number m_value.
 * Typing and caret keys change only the text. Commit parses the text, clamps it to the limits,
 * shows it and raises edit-value-changed when the number differs. show is the one place that
 * rewrites m_text from a number: it moves the caret to the end and mirrors the text into the value
 * attribute. attached reads the step's decimals before calling show, because show formats with
 * m_decimals.
 */
#include "platform/html/decimal_input.h"

#include <algorithm>

#include "platform/html/graphics.h"
#include "platform/html/widget_support.h"

namespace html {
namespace {

constexpr color selection_colour{0.70, 0.84, 1.0};  // behind the selected text

}  // namespace

void decimal_input::attached(const element& self) {
    // The count of decimals is the number of characters after the point in the step text: "0.05"
    // gives 2, and "1" or a missing step gives 0.
    std::wstring step = self.attribute_or("step", L"1");
    size_t point = step.find(L'.');
    m_decimals = point == std::wstring::npos ? 0 : int(step.size() - point - 1);
    show(self, number_attribute(self, "value"));
}

double decimal_input::limited(const element& self, double number) const {
    // The "minvalue" and "maxvalue" attributes win over "min" and "max" when both are present.
    auto low = number_attribute(self, "minvalue");
    if (!low) low = number_attribute(self, "min");
    auto high = number_attribute(self, "maxvalue");
    if (!high) high = number_attribute(self, "max");
    // The maximum is applied before the minimum, so if the minimum exceeds the maximum the minimum
    // wins. With min 10, max 5 and 7 typed: min(7,5) is 5, then max(5,10) gives 10.
    if (high) number = std::min(number, *high);
    if (low) number = std::max(number, *low);
    return number;
}

void decimal_input::show(const element& self, std::optional<double> number) {
    m_text = number ? format_number(*number, m_decimals) : std::wstring();
    // Parsed back from the formatted text, so m_value always equals the number shown rather than
    // the unformatted input. Empty text leaves m_value empty.
    m_value = value::from_string(m_text).to_float();  // the number as shown
    m_caret = m_anchor = m_text.size();
    self.set_attribute("value", m_text);
}

bool decimal_input::erase_selection() {
    if (m_anchor == m_caret) return false;
    const size_t from = std::min(m_anchor, m_caret);
    m_text.erase(from, std::max(m_anchor, m_caret) - from);
    m_caret = m_anchor = from;
    return true;
}

void decimal_input::commit(const element& self) {
    // Three outcomes. A number is clamped. Empty text clears the value. Any other text, such as
    // "1.2.3", keeps the previous m_value.
    std::optional<double> typed = value::from_string(m_text).to_float();
    std::optional<double> number = typed ? std::optional<double>(limited(self, *typed)) : std::nullopt;
    if (!typed && !m_text.empty()) number = m_value;  // not a number: back to the one in use
    // Compared before show overwrites m_value. Two empty values count as unchanged.
    bool changed = number != m_value;
    show(self, number);
    if (changed) self.send_event(edit_value_changed, 0, self);
}

bool decimal_input::on_key(const element& self, key_params& params) {
    if (params.is_sinking || params.target != self) return false;
    if (params.type == key_event::character) {
        // For character events key_code carries the character code.
        wchar_t typed = wchar_t(params.key_code);
        // A decimal comma is shown and read as the point: "0,7" is 0.7, never 7.
        if (typed == L',') typed = L'.';
        // Other characters are swallowed without editing. A minus may land anywhere; a misplaced
        // one is caught at commit.
        if ((typed >= L'0' && typed <= L'9') || typed == L'.' || typed == L'-') {
            erase_selection();
            m_text.insert(m_caret++, 1, typed);
            m_anchor = m_caret;
            self.refresh();
        }
        return true;
    }
    if (params.type != key_event::down) return false;
    // Ctrl+A puts the anchor at the start and the caret at the end, selecting everything.
    if (params.key_code == vk::letter_a && (params.modifiers & control_key)) {
        m_anchor = 0;
        m_caret = m_text.size();
        self.refresh();
        return true;
    }
    switch (params.key_code) {
    case vk::left: if (m_caret > 0) --m_caret; break;
    case vk::right: if (m_caret < m_text.size()) ++m_caret; break;
    case vk::home: m_caret = 0; break;
    case vk::end: m_caret = m_text.size(); break;
    // Backspace removes the selection if there is one, otherwise the character before the caret.
    case vk::back: if (!erase_selection() && m_caret > 0) m_text.erase(--m_caret, 1); break;
    case vk::del: if (!erase_selection() && m_caret < m_text.size()) m_text.erase(m_caret, 1); break;
    case vk::enter: commit(self); break;
    case vk::up:
    case vk::down: {
        // Steps from the uncommitted text, with text that does not parse counted as 0. With text
        // "4" and step "0.5" (one decimal), Up gives "4.5". The result is then clamped by commit.
        double step = number_attribute(self, "step").value_or(1.0);
        double base = value::from_string(m_text).to_float().value_or(0.0);
        m_text = format_number(base + (params.key_code == vk::up ? step : -step), m_decimals);
        commit(self);
        break;
    }
    default: return false;
    }
    m_anchor = m_caret;  // a move or an erase leaves nothing selected
    self.refresh();
    return true;
}

bool decimal_input::on_focus(const element& self, focus_params& params) {
    // Commits only when this element itself loses the focus. It returns false so focus handling
    // carries on.
    if (!params.got && !params.is_sinking && params.target == self) commit(self);
    return false;
}

bool decimal_input::on_draw(const element& self, draw_params& params) {
    text_style style = element_text_style(self);
    // Measuring "0" for empty text gives the caret and the selection a line height.
    const int height = measure_text(params.cr, style, m_text.empty() ? L"0" : m_text).second;
    double top = params.top + (params.height - height) / 2.0;
    // The clip keeps long text from painting outside the content box.
    cairo_rectangle(params.cr, params.left, params.top, params.width, params.height);
    cairo_clip(params.cr);
    if (self.has_state(state_focus) && m_anchor != m_caret) {
        const auto x_of = [&](size_t at) {
            // A position's x is the width of the text before it; position 0 is skipped, since it
            // is the left edge.
            return params.left + (at ? measure_text(params.cr, style, m_text.substr(0, at)).first : 0);
        };
        const size_t from = std::min(m_anchor, m_caret), to = std::max(m_anchor, m_caret);
        cairo_set_source_rgb(params.cr, selection_colour.red, selection_colour.green, selection_colour.blue);
        cairo_rectangle(params.cr, x_of(from), top, x_of(to) - x_of(from), height);
        cairo_fill(params.cr);
    }
    draw_text(params.cr, style, m_text, params.left, top);
    if (self.has_state(state_focus)) {
        double caret = params.left + measure_text(params.cr, style, m_text.substr(0, m_caret)).first + 0.5;
        if (m_caret == 0) caret = params.left + 0.5;
        cairo_set_source_rgb(params.cr, style.foreground.red, style.foreground.green, style.foreground.blue);
        cairo_set_line_width(params.cr, 1);
        cairo_move_to(params.cr, caret, top);
        cairo_line_to(params.cr, caret, top + height);
        cairo_stroke(params.cr);
    }
    return true;
}

bool decimal_input::on_method(const element& self, method call, value& data) {
    if (call == method::get_value) {
        // While the text is empty the value is undefined.
        data = m_value ? value::from_float(*m_value) : value();
        return true;
    }
    // A set shows the given number as it is, without clamping and without raising any event. A
    // value that is not a number empties the text.
    show(self, data.to_float());
    self.refresh();
    return true;
}

}  // namespace html
