// page_shot: loads a page through the page layer into a view of W x H pixels with the
// program's behaviors, runs the actions of an events file (repainting off-screen between
// them as a window would), prints the events that reach the window level and the
// rectangles asked for, and writes the picture; or, with --window, shows the page in a real
// frameless window and prints its events until the window is closed.

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "app/behaviors/page_behaviors.h"
#include "base/text_convert.h"
#include "page_actions.h"
#include "page_window_app.h"
#include "platform/html/behavior_registry.h"
#include "platform/html/view.h"
#include "resource_folder.h"

namespace {

const char* const usage =
    "usage: page_shot [--width W] [--height H] [--resources DIR] [--events FILE] [--rect SELECTOR]...\n"
    "                 [--out PNG] [--window] PAGE\n";

// The defaults give a 720 x 500 view. page is the one positional argument and must be set, and
// rects keep their command-line order.
struct options {
    int width = 720;
    int height = 500;
    std::string resources, events, out, page;
    std::vector<std::string> rects;
    bool window = false;
};

// Accepts only a whole decimal text from 1 to 16384: stoi throws on non-numbers or overflow, and
// used catches trailing text such as "12px".
bool parse_size(const std::string& text, int& out) {
    try {
        size_t used = 0;
        int number = std::stoi(text, &used);
        if (used != text.size() || number <= 0 || number > 16384) return false;
        out = number;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool parse_options(int argc, char** argv, options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        // Takes the next argument as the option's value and steps past it; false when the option
        // is the last argument.
        auto next = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string text;
        if (word == "--width" || word == "--height") {
            if (!next(text) || !parse_size(text, word == "--width" ? o.width : o.height)) return false;
        } else if (word == "--resources") {
            if (!next(o.resources)) return false;
        } else if (word == "--events") {
            if (!next(o.events)) return false;
        } else if (word == "--out") {
            if (!next(o.out)) return false;
        } else if (word == "--rect") {
            if (!next(text)) return false;
            o.rects.push_back(text);
        } else if (word == "--window") {
            o.window = true;
        } else if (!word.empty() && word[0] == '-') {
            return false;
        } else if (o.page.empty()) {
            o.page = word;
        } else {
            return false;
        }
    }
    // Fails as well when no page was given.
    return !o.page.empty();
}

// Prints every behavior event that reaches the window level.
class event_printer : public html::event_handler {
public:
    event_printer() : event_handler(html::handle_behavior_event) {}
    // Printed for each event the window handler receives, with "-" for a target without an id; it
    // returns false, so the printer does not claim the event.
    bool on_event(const html::element&, html::behavior_params& params) override {
        std::cout << "event " << params.code << ' ' << params.reason
                  << " id=" << wide_to_narrow(params.target.attribute_or("id", L"-"))
                  << " value=" << wide_to_narrow(params.target.get_value().to_text()) << std::endl;
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    options o;
    if (!parse_options(argc, argv, o)) {
        std::cerr << usage;
        return 2;
    }
    // Window mode takes no script, rectangles or picture, and mixing them is a usage error (exit
    // 2); file and load failures exit 1.
    if (o.window && (!o.events.empty() || !o.rects.empty() || !o.out.empty())) {
        std::cerr << "page_shot: --window takes no --events, --rect or --out\n";
        return 2;
    }
    std::ifstream in(o.page, std::ios::binary);
    if (!in) {
        std::cerr << "page_shot: cannot read " << o.page << '\n';
        return 1;
    }
    // The page is read as raw bytes and handed to the view unchanged.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    resource_folder resources(o.resources);
    // The program's page behaviors; other names fall back to the layer's built-in widgets.
    html::behavior_registry behaviors;
    register_page_behaviors(behaviors);
    // Setup shared by both modes. resources and behaviors are captured by reference and live until
    // main returns, so they outlive every view. Each view gets its own printer.
    auto prepare = [&](html::view& page) {
        // Resource URLs are served from the folder; with no --resources they all get nothing.
        page.set_load_data_handler([&](const std::string& url) { return resources.load(url); });
        page.set_behavior_handler(behaviors.handler());
        page.set_window_handler(std::make_shared<event_printer>());
        if (page.load(bytes)) return true;
        std::cerr << "page_shot: cannot load " << o.page << '\n';
        return false;
    };

    if (o.window) {
        page_window_app app(narrow_to_wide(o.page), o.width, o.height);
        if (!prepare(app.page())) return 1;
        // Window mode ends here, once the window has been closed.
        return ui::RunApplication(app, &argc, &argv);
    }

    html::view page(o.width, o.height);
    if (!prepare(page)) return 1;
    // Paints once before the first action, so that zones placed while drawing already exist for
    // it.
    repaint_if_needed(page);

    if (!o.events.empty()) {
        std::ifstream script(o.events);
        if (!script) {
            std::cerr << "page_shot: cannot read " << o.events << '\n';
            return 1;
        }
        std::string line, error;
        int number = 0;
        while (std::getline(script, line)) {
            ++number;
            // Strips the carriage return that getline leaves at the end of each line of a CRLF
            // file.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // The first failing line stops the run with file:line: message on stderr and exit 1;
            // lines count from 1, blank ones included.
            if (!run_page_action(page, line, std::cout, error)) {
                std::cerr << "page_shot: " << o.events << ':' << number << ": " << error << '\n';
                return 1;
            }
            // Flushed after each line so printed events and rects stay in order with the lines
            // that caused them.
            std::cout.flush();
            // Posted events are delivered before the next line, then the view repaints as a window
            // would between inputs.
            page.run_posted();
            repaint_if_needed(page);
        }
    }
    // Rectangles reflect the state after the whole script; the picture is written after them.
    for (const auto& selector : o.rects) print_rect(page, selector, std::cout);
    if (!o.out.empty() && !write_picture(page, o.out)) {
        std::cerr << "page_shot: cannot write " << o.out << '\n';
        return 1;
    }
    return 0;
}
