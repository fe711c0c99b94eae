#pragma once
// The settings box: the encoding quality of the three compressed export formats (ringtone,
// MP3 with constant or variable bit rate, Ogg Vorbis) in a box of 420 x 420 pixels titled
// "Settings" that holds the SETTINGBOX page. OK and Apply write what changed and the main
// window's place into the settings store and save it, Cancel and the close button write nothing.

#include "app/boxes/box_frame.h"
#include "app/boxes/settings_form.h"
#include "app/page_view/layout_view.h"

class CSettingBoxView : public layout_view {
public:
    // note_place puts the main window's place into the store before OK or Apply saves it.
    explicit CSettingBoxView(settings_form::place_note note_place = {});

    bool on_event(const html::element& self, html::behavior_params& params) override;

protected:
    // -1 without the page's root; else the page filled from the store.
    int PreparePage() override;

private:
    settings_form m_form;
};

class CSettingBoxFrame : public box_frame {
public:
    // Owned by the main window unless another owner is named; note_place as the view's.
    explicit CSettingBoxFrame(ui::Window* owner = nullptr, settings_form::place_note note_place = {});

private:
    layout_view& View() override { return m_view; }

    CSettingBoxView m_view;
};

// Runs the settings box over the main window until the user closes it; note_place puts the
// main window's place into the store before OK or Apply saves it.
void run_settings_box(const settings_form::place_note& note_place);
