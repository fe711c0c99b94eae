#pragma once
// Every picture of the pages, one function each, and the list of them under the file names
// (without ".png") that the pages ask for.

#include <functional>
#include <string>
#include <vector>

#include "tools/draw_art/canvas.h"

namespace art {

struct named_picture {
    std::string name;
    std::function<picture()> draw;
};

const std::vector<named_picture>& all_pictures();

// The window: frame and caption band, window buttons, the open button in the caption.
picture xpframe();
picture system_min();
picture system_max();
picture system_close();
picture btn_fileopen();

// Buttons of the page.
picture btn_setstart();
picture btn_setend();
picture btn_play();
picture btn_pause();
picture btn_stop();
picture btn_preview();
picture btn_help();
picture btn_export();

// Fields and labels.
picture select_menu_back();
picture edit_back();
picture effects();
picture popback();
picture poptail();

// The waveform slider.
picture sliderback();
picture sliderfront();
picture sliderpos();

// The boxes.
picture progress_back();
picture progress_front();
picture icon_warning();
picture icon_information();

picture app_icon(int size);

}  // namespace art
