/*
 * Draws a progress bar's filled share as a stretched picture or a plain colour, and reads and
 * writes its value as a float. on_draw always reports its drawing as done, so the element's
 * children are not drawn on top of it.
 */
#include "platform/html/progress_bar.h"

#include <algorithm>
#include <cstdio>

#include "base/text_convert.h"
#include "platform/html/page_container.h"
#include "platform/html/view.h"
#include "platform/html/widget_support.h"

namespace html {
namespace {

double fraction(const element& self) {
    // "maxvalue" wins over "max", which wins over 100. A maximum of zero or less shows nothing.
    // For example, value 30 and max 200 give 0.15, clamped to the range 0 to 1.
    double maximum = number_attribute(self, "maxvalue").value_or(number_attribute(self, "max").value_or(100.0));
    double current = number_attribute(self, "value").value_or(0.0);
    return maximum > 0 ? std::clamp(current / maximum, 0.0, 1.0) : 0.0;
}

}  // namespace

bool progress_bar::on_draw(const element& self, draw_params& params) {
    // Rounded to the nearest pixel. For example, a width of 200 at 0.15 fills 30 pixels.
    int filled = int(params.width * fraction(self) + 0.5);
    if (filled <= 0) return true;
    rect target{params.left, params.top, filled, params.height};
    std::string style = wide_to_narrow(self.style_attribute("-foreground-nine-part").value_or(L""));
    char url[512] = {0};
    int top = 0, right = 0, bottom = 0, left = 0;
    // All five fields must parse. The URL is at most 511 characters, and anything short of five
    // fields falls back to the plain colour.
    if (std::sscanf(style.c_str(), " url(%511[^)]) %d %d %d %d", url, &top, &right, &bottom, &left) == 5) {
        if (auto picture = self.owner_view()->container().picture(url)) {
            picture->draw_nine_part(params.cr, target, top, right, bottom, left);
            return true;
        }
    }
    cairo_set_source_rgb(params.cr, 0.22, 0.46, 0.84);
    cairo_rectangle(params.cr, target.left, target.top, target.width, target.height);
    cairo_fill(params.cr);
    return true;
}

bool progress_bar::on_method(const element& self, method call, value& data) {
    if (call == method::get_value) {
        data = value::from_float(number_attribute(self, "value").value_or(0.0));
        return true;
    }
    // Any call other than get_value sets the value. A value that is not a float is stored as 0.
    self.set_attribute("value", format_number(data.to_float().value_or(0.0), 6));
    return true;
}

}  // namespace html
