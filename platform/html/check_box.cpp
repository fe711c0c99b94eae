/*
 * Keeps a checkbox's or radio's checked state in the element's state flags and draws its mark with
 * cairo. Mouse release and Space go through user_toggle, which changes the state and then raises
 * button-state-changed. The setter path of on_method calls set_checked directly, so it raises
 * nothing. For radios, set_checked first clears every other element in the document that has the
 * same name attribute.
 */
#include "platform/html/check_box.h"

#include "platform/html/widget_support.h"

namespace html {

void check_box::attached(const element& self) {
    // The checked attribute is read only when the handler is attached; later changes to it are not
    // followed.
    if (self.attribute("checked")) self.set_state(state_checked, 0);
}

void check_box::set_checked(const element& self, bool checked) const {
    // Searches from the document root, so grouping spans the whole page. A radio without a name
    // attribute unchecks nobody.
    if (checked && m_kind == kind::radio) {
        if (auto name = self.attribute("name"))
            for (const auto& other : self.root().select_all("[name]"))
                if (other != self && other.attribute("name") == name && other.has_state(state_checked))
                    other.set_state(0, state_checked);
    }
    if (checked) self.set_state(state_checked, 0); else self.set_state(0, state_checked);
}

void check_box::user_toggle(const element& self) const {
    bool checked = self.has_state(state_checked);
    // Clicking a radio that is already checked does nothing, so the user cannot leave a group with
    // none checked.
    if (m_kind == kind::radio && checked) return;
    set_checked(self, !checked);
    self.send_event(button_state_changed, 0, self);
}

bool check_box::on_mouse(const element& self, mouse_params& params) {
    if (main_button_event(params, mouse_event::down)) {
        m_pressed = true;
        return true;
    }
    // There is no capture here, so a release counts only if it reaches this element after its own
    // press.
    if (main_button_event(params, mouse_event::up) && m_pressed) {
        m_pressed = false;
        user_toggle(self);
        return true;
    }
    return false;
}

bool check_box::on_key(const element& self, key_params& params) {
    if (params.is_sinking || params.type != key_event::down || params.key_code != vk::space || params.target != self)
        return false;
    user_toggle(self);
    return true;
}

bool check_box::on_draw(const element& self, draw_params& params) {
    // A label inside fills the content box; the mark goes into the room its padding leaves on
    // the left. Without a label the mark fills the content box, unless that room holds it.
    constexpr int mark_size = 13;
    const bool labelled = !self.children().empty() || !self.inner_text().empty();
    const auto border = self.location(box::border, relative_to::view);
    // params.left is the content box's left edge, so room is the left border plus left padding. A
    // widget checkbox with the default 18px padding-left gets a room of at least 18, which holds
    // the 13-pixel mark.
    const int room = border ? params.left - border->left : 0;
    double size, x, y;
    if (room >= mark_size) {
        // A size one under the mark, plus the half-pixel offsets, puts the 1-pixel outline exactly
        // on whole pixels.
        size = mark_size - 1;
        x = border->left + 0.5;
        y = params.top + (params.height - mark_size) / 2 + 0.5;
    } else if (!labelled) {
        // The unlabelled case is the default input[type=checkbox]: a 13x13 content box with no
        // padding. Room is 0, so the mark fills the content box at size 12.
        size = std::min(params.width, params.height) - 1;
        x = params.left + 0.5;
        y = params.top + 0.5;
    } else {
        return false;  // no room: the page draws its own look
    }
    cairo_t* cr = params.cr;
    cairo_new_path(cr);  // nothing drawn before joins the mark
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, 1, 1, 1);
    if (m_kind == kind::radio)
        cairo_arc(cr, x + size / 2, y + size / 2, size / 2, 0, 6.2832);
    else
        cairo_rectangle(cr, x, y, size, size);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
    cairo_stroke(cr);
    if (self.has_state(state_checked)) {
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        if (m_kind == kind::radio) {
            cairo_arc(cr, x + size / 2, y + size / 2, size / 4, 0, 6.2832);
            cairo_fill(cr);
        } else {
            cairo_set_line_width(cr, 2);
            // The tick runs through 20%/50%, 42%/75% and 80%/25% of the box, scaling with size.
            cairo_move_to(cr, x + size * 0.2, y + size * 0.5);
            cairo_line_to(cr, x + size * 0.42, y + size * 0.75);
            cairo_line_to(cr, x + size * 0.8, y + size * 0.25);
            cairo_stroke(cr);
        }
    }
    // Unlabelled widgets report the drawing as done. Labelled ones return false so their label is
    // drawn as well.
    return !labelled;
}

bool check_box::on_method(const element& self, method call, value& data) {
    if (call == method::get_value) {
        data = value::from_bool(self.has_state(state_checked));
        return true;
    }
    // Every call other than get_value is handled as a set. A value that is not an integer, or is
    // zero, unchecks.
    auto number = data.to_int();
    set_checked(self, number && *number != 0);
    return true;
}

}  // namespace html
