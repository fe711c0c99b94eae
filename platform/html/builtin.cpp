/*
 * Maps a behavior name taken from a style sheet to a newly made widget handler. Each call builds a
 * new object, so no widget state is shared between elements. Names must match exactly, case
 * included. Any other name gives null, leaving the caller to fall back or leave the element plain.
 */
#include "platform/html/builtin.h"

#include "platform/html/button.h"
#include "platform/html/check_box.h"
#include "platform/html/decimal_input.h"
#include "platform/html/popup_button.h"
#include "platform/html/progress_bar.h"
#include "platform/html/select_box.h"
#include "platform/html/slider.h"

namespace html {

std::shared_ptr<event_handler> make_builtin_widget(const std::string& name) {
    if (name == "button") return std::make_shared<button>(button::kind::push);
    if (name == "hyperlink") return std::make_shared<button>(button::kind::link);
    if (name == "checkbox") return std::make_shared<check_box>(check_box::kind::checkbox);
    if (name == "radio") return std::make_shared<check_box>(check_box::kind::radio);
    // The dropdown and the listed select are separate classes. The default style sheet picks
    // between them by the select element's size and type attributes.
    if (name == "dropdown-select") return std::make_shared<drop_down_select>();
    if (name == "select") return std::make_shared<list_box>();
    if (name == "popup-menu") return std::make_shared<popup_button>(popup_button::kind::menu);
    if (name == "popup-selector") return std::make_shared<popup_button>(popup_button::kind::selector);
    if (name == "decimal") return std::make_shared<decimal_input>();
    if (name == "progress") return std::make_shared<progress_bar>();
    if (name == "slider") return std::make_shared<slider>();
    return nullptr;
}

}  // namespace html
