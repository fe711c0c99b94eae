/*
 * Registers the three page behaviors with a registry under the names the pages use.
 */
#include "app/behaviors/page_behaviors.h"

#include <memory>

#include "app/behaviors/length_end_switch.h"
#include "app/behaviors/time_selector.h"
#include "app/behaviors/vl_progress.h"
#include "platform/html/behavior_registry.h"

void register_page_behaviors(html::behavior_registry& registry)
{
    registry.add("vl-progress", [](const html::element&) { return std::make_shared<vl_progress>(); });
    // add_shared hands every time field this same object, while the other two factories build a
    // fresh one for each element.
    registry.add_shared("time_selector", std::make_shared<time_selector>());
    registry.add("length-end-switch", [](const html::element&) { return std::make_shared<length_end_switch>(); });
}
