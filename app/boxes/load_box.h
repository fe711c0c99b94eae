#pragma once
// The load box: shown while a file is analysed, with the file's path and the button "Skip",
// which ends the box with IDCANCEL (the analysis is then skipped).

#include "app/boxes/progress_box.h"

class CLoadBoxView : public progress_view {
public:
    CLoadBoxView(std::wstring path, progress_clock clock = clock_ms);
};

class CLoadBoxFrame : public progress_box<CLoadBoxView> {
public:
    using progress_box::progress_box;
};
