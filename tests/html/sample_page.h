/*
 * Builds a page in the style of the program's pages, large enough for load and memory tests:
 * eighteen rows of a label, three sprite buttons and a checkbox, then a row of a select, a decimal
 * field and a progress bar, and a popup-menu button. The buttons use res-vl:btn.png, which callers
 * must supply.
 */
#pragma once
// A page of a hundred elements in the manner of the program's pages: sections, sprite
// buttons, text, fields, a select, a progress bar and a popup menu.

#include <string>

inline std::string sample_page() {
    std::string page =
        "\xEF\xBB\xBF<html><head><style>"
        "html { background-color: #f8f8f8; font: 12px 'Trebuchet MS', sans-serif }"
        "body { margin: 0; padding: 54px 1px 1px 1px }"
        ".row { height: 28px; line-height: 28px; padding: 4px 25px; overflow: hidden }"
        ".btn { display: inline-block; width: 38px; height: 20px; margin-left: 5px; behavior: button;"
        " background: url(res-vl:btn.png) no-repeat 0 0 }"
        ".btn:hover { background-position: -38px 0 } .btn:active { background-position: -76px 0 }"
        ".label { display: inline-block; width: 90px; color: #005989; white-space: nowrap; overflow: hidden;"
        " text-overflow: ellipsis }"
        "</style></head><body>";
    for (int row = 0; row < 18; ++row) {
        page += "<div class=row id=row" + std::to_string(row) + "><span class=label>Row number " +
                std::to_string(row) + " with a long name</span>";
        for (int button = 0; button < 3; ++button)
            page += "<div class=btn id=b" + std::to_string(row * 3 + button) + "></div>";
        page += "<input type=checkbox></div>";
    }
    page += "<div class=row><select id=fade><option value=0>0</option><option value=1 selected>1</option>"
            "<option value=2>2</option></select><input type=decimal id=vol minvalue=0 maxvalue=100 step=0.1 "
            "value=1.0><progress value=40 maxvalue=100></progress></div>"
            "<div id=help style='behavior: popup-menu; width: 29px; height: 23px'><menu><li>Settings</li>"
            "<li>Open log file</li><li>Help</li></menu></div></body></html>";
    return page;
}
