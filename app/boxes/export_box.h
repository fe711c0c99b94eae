#pragma once
// The export box: shown while an export runs, with the output's path, which shows the file in
// the file manager when clicked, and the button "Cancel".

#include "app/boxes/progress_box.h"

class CExportBoxView : public progress_view {
public:
    CExportBoxView(std::wstring path, progress_clock clock = clock_ms);

    // Shows the output file selected in the file manager; nothing for an empty path.
    void ShowOutputFile();

    bool on_event(const html::element& self, html::behavior_params& params) override;
};

class CExportBoxFrame : public progress_box<CExportBoxView> {
public:
    using progress_box::progress_box;
};
