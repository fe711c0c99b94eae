#pragma once
// Horizontal slider: "min", "max", "step" and "value" attributes; pressing and dragging the
// main button (or Left/Right, Home/End) moves the value in whole steps within min..max and
// raises edit-value-changed on every change the user makes. The value is an int when the
// step is whole, else a float.

#include "platform/html/events.h"

namespace html {

class slider : public event_handler {
public:
    slider() : event_handler(handle_mouse | handle_key | handle_draw | handle_method_call) {}
    bool on_mouse(const element& self, mouse_params& params) override;
    bool on_key(const element& self, key_params& params) override;
    bool on_draw(const element& self, draw_params& params) override;
    bool on_method(const element& self, method call, value& data) override;

private:
    struct range {
        double low, high, step, current;
    };
    static range read(const element& self);
    static void store(const element& self, double number, bool by_user);
    bool m_dragging = false;
};

}  // namespace html
