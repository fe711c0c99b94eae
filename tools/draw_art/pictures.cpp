/*
 * Pairs each picture's file name with the function that draws it; main walks this list in order
 * and writes one PNG per entry.
 */
#include "tools/draw_art/pictures.h"

namespace art {

const std::vector<named_picture>& all_pictures()
{
    // The function-local static is built on the first call and kept until exit, so every call
    // returns the same vector. The app icon entries bind their size in a lambda to fit the
    // no-argument draw signature, so "app_icon_48" draws app_icon(48).
    static const std::vector<named_picture> pictures{
        {"xpframe", xpframe},
        {"system_min", system_min},
        {"system_max", system_max},
        {"system_close", system_close},
        {"btn_fileopen", btn_fileopen},
        {"btn_setstart", btn_setstart},
        {"btn_setend", btn_setend},
        {"btn_play", btn_play},
        {"btn_pause", btn_pause},
        {"btn_stop", btn_stop},
        {"btn_preview", btn_preview},
        {"btn_help", btn_help},
        {"btn_export", btn_export},
        {"select_menu_back", select_menu_back},
        {"edit_back", edit_back},
        {"effects", effects},
        {"popback", popback},
        {"poptail", poptail},
        {"sliderback", sliderback},
        {"sliderfront", sliderfront},
        {"sliderpos", sliderpos},
        {"progress_back", progress_back},
        {"progress_front", progress_front},
        {"icon_warning", icon_warning},
        {"icon_information", icon_information},
        {"app_icon_16", [] { return app_icon(16); }},
        {"app_icon_32", [] { return app_icon(32); }},
        {"app_icon_48", [] { return app_icon(48); }},
        {"app_icon_128", [] { return app_icon(128); }},
        {"app_icon_256", [] { return app_icon(256); }},
    };
    return pictures;
}

}  // namespace art
