/*
 * Switches the main page's second time field when the Length/End selector's pick changes, finding
 * the fields by id from the page root.
 */
#include "app/behaviors/length_end_switch.h"

namespace {

void show(const html::element& field, bool shown) { field.set_style_attribute("display", shown ? L"block" : L"none"); }

}  // namespace

bool length_end_switch::on_event(const html::element& self, html::behavior_params& params) {
    // Only picks made on this selector count; events bubbling up from other elements pass by.
    if (params.code != html::select_selection_changed || params.source != self) return false;
    const html::element page = self.root();
    const bool length = self.attribute_or("value", L"") == L"Length";
    show(page.find_first("id", L"length_time"), length);
    show(page.find_first("id", L"end_time"), !length);
    const html::element set_end = page.find_first("id", L"set_end");
    // Choosing Length unchecks #set_end; any other value checks it.
    if (length)
        set_end.set_state(0, html::state_checked);
    else
        set_end.set_state(html::state_checked, 0);
    return false;  // the pick goes on to the page as well
}
