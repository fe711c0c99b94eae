/*
 * Turns one line of an events file into input for a view. Mouse, key and character actions become
 * the view's input calls, while shot and rect write a picture or a box. Element actions go to
 * run_element_action with the words left after the action word. All painting draws the view over
 * white into a fresh image surface; repaint_if_needed throws that image away, because only the act
 * of painting matters there.
 */
#include "page_actions.h"

#include <cairo.h>

#include <map>
#include <sstream>

#include "base/text_convert.h"
#include "element_actions.h"

// Tries named keys first, then single digits and capital letters as their own code ('A' gives
// 0x41), NUMPAD0..9 from 0x60 and F1..F24 from 0x70, so "F5" gives 0x74. Lowercase names, "F0" and
// "F25" give -1, while a lone "F" is the letter, 0x46.
int virtual_key_code(const std::string& name) {
    static const std::map<std::string, int> named = {
        {"BACK", 0x08},   {"BACKSPACE", 0x08}, {"TAB", 0x09},   {"RETURN", 0x0D}, {"ENTER", 0x0D},
        {"SHIFT", 0x10},  {"CONTROL", 0x11},   {"ESCAPE", 0x1B}, {"SPACE", 0x20}, {"PRIOR", 0x21},
        {"NEXT", 0x22},   {"END", 0x23},       {"HOME", 0x24},   {"LEFT", 0x25},  {"UP", 0x26},
        {"RIGHT", 0x27},  {"DOWN", 0x28},      {"INSERT", 0x2D}, {"DELETE", 0x2E}, {"DECIMAL", 0x6E},
        {"SUBTRACT", 0x6D}, {"OEM_MINUS", 0xBD}, {"OEM_PERIOD", 0xBE}};
    if (auto found = named.find(name); found != named.end()) return found->second;
    if (name.size() == 1 && ((name[0] >= '0' && name[0] <= '9') || (name[0] >= 'A' && name[0] <= 'Z'))) return name[0];
    if (name.rfind("NUMPAD", 0) == 0 && name.size() == 7 && name[6] >= '0' && name[6] <= '9') return 0x60 + name[6] - '0';
    if (name.size() >= 2 && name[0] == 'F') {
        int number = std::atoi(name.c_str() + 1);
        if (number >= 1 && number <= 24) return 0x70 + number - 1;
    }
    return -1;
}

void print_rect(html::view& page, const std::string& selector, std::ostream& out) {
    html::element found = page.root().select_first(selector);
    auto box = found.location(html::box::border, html::relative_to::view);
    out << "rect " << selector;
    if (box)
        out << ' ' << box->left << ' ' << box->top << ' ' << box->width << ' ' << box->height << '\n';
    else
        out << " none\n";
}

namespace {

// The view painted on white; the caller destroys the surface.
cairo_surface_t* painted(html::view& page) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, page.width(), page.height());
    cairo_t* cr = cairo_create(surface);
    // The image surface starts transparent, so painting white first gives the picture an opaque
    // background.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    page.paint(cr);
    cairo_destroy(cr);
    return surface;
}

}  // namespace

void repaint_if_needed(html::view& page) {
    if (page.needs_paint()) cairo_surface_destroy(painted(page));
}

bool write_picture(html::view& page, const std::string& path) {
    cairo_surface_t* surface = painted(page);
    bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

bool run_page_action(html::view& page, const std::string& line, std::ostream& out, std::string& error) {
    std::istringstream words(line);
    // The classic locale keeps X, Y and N plain integers whatever the user's locale.
    words.imbue(std::locale::classic());
    std::string action;
    if (!(words >> action)) return true;  // blank line
    // The rest of the line after blanks, so key names, paths and rect selectors may contain
    // spaces.
    auto rest = [&]() {
        std::string text;
        std::getline(words >> std::ws, text);
        return text;
    };
    int x = 0, y = 0;
    if (action == "move" || action == "down" || action == "up" || action == "click" || action == "dblclick" ||
        action == "wheel") {
        // A missing or non-numeric coordinate fails the line.
        if (!(words >> x >> y)) {
            error = "expected X Y: " + line;
            return false;
        }
        using html::mouse_event;
        if (action == "move") page.mouse(mouse_event::move, x, y);
        if (action == "down") page.mouse(mouse_event::down, x, y, html::main_button);
        if (action == "up") page.mouse(mouse_event::up, x, y, html::main_button);
        // A click is a move to the point followed by a press and release of the main button;
        // dblclick adds a double-click press and a second release.
        if (action == "click" || action == "dblclick") {
            page.mouse(mouse_event::move, x, y);
            page.mouse(mouse_event::down, x, y, html::main_button);
            page.mouse(mouse_event::up, x, y, html::main_button);
        }
        if (action == "dblclick") {
            page.mouse(mouse_event::double_click, x, y, html::main_button);
            page.mouse(mouse_event::up, x, y, html::main_button);
        }
        if (action == "wheel") {
            int steps = 0;
            if (!(words >> steps)) {
                error = "expected X Y N: " + line;
                return false;
            }
            // Wheel steps are sent with no button.
            page.mouse(mouse_event::wheel, x, y, 0, steps);
        }
        return true;
    }
    if (action == "key") {
        std::string name = rest();
        int code = virtual_key_code(name);
        if (code < 0) {
            error = "unknown key name: " + name;
            return false;
        }
        // A key action is a press immediately followed by a release of the same code.
        page.key(html::key_event::down, code);
        page.key(html::key_event::up, code);
        return true;
    }
    if (action == "char") {
        std::wstring text = narrow_to_wide(rest());
        if (text.empty()) {
            error = "expected a character: " + line;
            return false;
        }
        // Only the first character counts: "char abc" sends 'a'.
        page.key(html::key_event::character, int(text[0]));
        return true;
    }
    if (action == "shot") {
        std::string path = rest();
        // An empty path is refused without an attempt to write.
        if (path.empty() || !write_picture(page, path)) {
            error = "cannot write picture: " + path;
            return false;
        }
        return true;
    }
    if (action == "rect") {
        print_rect(page, rest(), out);
        return true;
    }
    // Element actions are tried last, with the stream positioned after the action word.
    if (is_element_action(action)) return run_element_action(page, action, words, error);
    error = "unknown action: " + line;
    return false;
}
