#pragma once
// What the settings page does, apart from the window that shows it: its controls filled from
// the settings store and stored back into it, the tab that the format list picks, the row that
// the MP3 mode shows, the ringtone quality shown beside its slider, the Apply button that any
// change enables, and OK, Apply and Cancel; OK and Apply save the store, with a change and the
// main window's place, into the settings files at once. The page's elements are found through
// a lookup that logs the ones it does not find. UI thread only.
//
// The page (SETTINGBOX): the list "menu-list" (1 ringtone, 2 MP3, 3 Ogg) over the tabs of
// class "option-tab"; the radios "mode0" (constant bit rate) and "mode1" (VBR) with the rows
// "normal_mode" and "vbr_mode"; the lists "mp3_normal_bitrate", "mp3_vbr_quality" and
// "ogg_select"; the slider "m4a_slider" with its text "m4a_edit"; the buttons "ok-button",
// "cancel-button" and "apply-button".

#include "platform/html/element.h"
#include "platform/html/events.h"

#include <functional>
#include <string>

class main_settings;

class settings_form {
public:
    // The element of the id, or an empty one after setting ok to false.
    using element_lookup = std::function<html::element(const std::wstring& id, bool& ok)>;
    // Ends the box with the result (IDOK or IDCANCEL).
    using box_end = std::function<void(int result)>;
    // Puts the main window's present place into the store, as closing the window does.
    using place_note = std::function<void()>;

    // note_place, when given, runs before each save, so that the files hold where the main
    // window is, not where it was when the program started.
    settings_form(main_settings& settings, element_lookup find, box_end end, place_note note_place = {});

    // Prepares the opened page: the focus on OK, the controls filled from the store, the tab
    // of the list's choice, Apply disabled.
    void open();

    // Store to controls, and controls to store. A missing control is skipped on the way in and
    // gives its field the replacement value on the way out; both, and any failure, end with
    // "Something went wrong!" in a message box.
    void update_page();
    void update_settings();

    // A page event: the list, the mode, a quality changed, or a button clicked. Answers
    // whether it was one of them.
    bool on_event(const html::behavior_params& params);

    // Whether a control changed since the box opened or since the last Apply; Apply is
    // enabled exactly while it is true.
    bool changed() const { return m_changed; }

private:
    void set_changed(bool changed);
    // OK or Apply: the controls (after a change) and the main window's place into the store,
    // the store into its files, so that the files hold the place also when nothing changed.
    void confirm();
    // Runs one direction; a failure is logged, and it or a missing control is reported.
    void update(bool (settings_form::*direction)());
    bool fill_controls();
    bool store_controls();
    void show_chosen_tab();
    void show_mode_rows();
    void show_ringtone_quality();

    main_settings& m_settings;
    element_lookup m_find;
    box_end m_end;
    place_note m_note_place;
    bool m_changed = false;
};
