#pragma once
// The main page's Length/End selector: a popup selector whose pick chooses which of the two
// second time fields the page shows. "Length" shows #length_time and hides #end_time; any
// other value ("End") shows #end_time, hides #length_time and checks #set_end, whose border
// then takes the end field's colour. Both fields stay in the page.

#include "platform/html/popup_button.h"

class length_end_switch : public html::popup_button {
public:
    length_end_switch() : popup_button(kind::selector) { set_subscriptions(subscriptions() | html::handle_behavior_event); }
    bool on_event(const html::element& self, html::behavior_params& params) override;
};
