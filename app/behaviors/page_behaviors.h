#pragma once
// The program's page behaviors, registered by name for every page view of cut and of the
// page_shot tool: "vl-progress" (the waveform slider, one instance for each element),
// "time_selector" (the time fields, one instance shared by all of them) and
// "length-end-switch" (the main page's Length/End selector). UI thread only.

namespace html {
class behavior_registry;
}

// Reasons of the value-changed events (html::edit_value_changed) between the behaviors and
// the main view.
enum page_event_reason : unsigned {
    reason_time_changed = 0x160A6,       // the user changed a time field or dragged the selection
    reason_position_changed = 0x5618A75, // the user dropped the play-position marker
    reason_refresh = 0xCA45,             // the view rewrote the attributes: read them again
};

void register_page_behaviors(html::behavior_registry& registry);
