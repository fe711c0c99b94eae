#pragma once
// A page view over an image surface with resources answered from a map, for headless tests.

#include <cairo.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/html/events.h"
#include "platform/html/view.h"

namespace html_test {

// PNG bytes of a picture made of solid vertical cells, one colour (0xRRGGBB) each.
std::string png_cells(int cell_width, int height, const std::vector<unsigned>& colours);
// The same with the cells as rows, one above the other.
std::string png_rows(int width, int row_height, const std::vector<unsigned>& colours);
// PNG bytes of a frame picture: a 1-pixel border of one colour around a filled middle.
std::string png_frame(int width, int height, int inset, unsigned border_colour, unsigned middle_colour);

struct recorded_event {
    unsigned code;
    unsigned reason;
    std::wstring target_id;
    std::wstring source_id;
    std::wstring value;
};

// Window-level handler that records behavior events.
class recorder : public html::event_handler {
public:
    recorder() : event_handler(html::handle_behavior_event) {}
    bool on_event(const html::element&, html::behavior_params& params) override;
    std::vector<recorded_event> events;
};

class page {
public:
    explicit page(const std::string& markup, int width = 300, int height = 200,
                  std::map<std::string, std::string> resources = {});
    ~page();

    html::view view;
    std::shared_ptr<recorder> events = std::make_shared<recorder>();
    std::vector<std::string> requested_urls;

    html::element by_id(const std::string& id) { return view.root().find_first("id", std::wstring(id.begin(), id.end())); }
    html::rect border_box(const std::string& id);
    // Repaints the whole view and answers the colour (0xRRGGBB) at a pixel.
    unsigned pixel(int x, int y);
    // Repaints the whole view and answers the colours of all its pixels, row by row.
    std::vector<unsigned> pixels();
    // Repaints the whole view and keeps it as a PNG file (a test's artefact).
    void save_png(const std::string& file);
    void click(int x, int y);
    void click(const std::string& id);  // at the centre of the element's border box
    void key(int code, unsigned modifiers = 0);

private:
    void repaint();  // on white, into the surface

    std::map<std::string, std::string> m_resources;
    cairo_surface_t* m_surface;
};

}  // namespace html_test
