#pragma once
// Progress bar: "value" out of "maxvalue" (or "max", default 100). The background comes from
// the element's style (for instance a nine-part picture); the filled part is the picture of
// "-foreground-nine-part: url(...) top right bottom left" stretched over that share of the
// content box, or a plain colour without one. The value is a float.

#include "platform/html/events.h"

namespace html {

class progress_bar : public event_handler {
public:
    progress_bar() : event_handler(handle_draw | handle_method_call) {}
    bool on_draw(const element& self, draw_params& params) override;
    bool on_method(const element& self, method call, value& data) override;
};

}  // namespace html
