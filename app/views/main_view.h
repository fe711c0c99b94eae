#pragma once
// The view of the main window: it shows the main page, turns the page's button clicks, menu
// choices and edits into command lines for the controller, and keeps the page up to date from
// the eight callbacks it registers with the controller (file loaded, waveform, file converted,
// message for the user, play position, duration, controller state, progress). It runs the open
// and save choosers, checks an export's output before it starts and shows the load box and the
// export box while an analysis or an export runs. It never calls the engine. UI thread only.

#include "app/controller/app_core.h"
#include "app/views/commands.h"
#include "app/page_view/layout_view.h"
#include "app/views/selection.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CMainView : public layout_view {
public:
    CMainView();
    ~CMainView() override;

    // Connects the view to the controller: its command lines go to app_core::execute, "reset"
    // first, then the eight callbacks are registered. false without a controller; a failure
    // on the way is logged and shown, and the binding answers true with what was done.
    bool bind_controller(app_core* controller);

    // What the options menu's "Settings" opens; the main frame gives it.
    void set_settings_box(std::function<void()> open) { open_settings_box = std::move(open); }

    // The page's events that no element handled: clicks, menu choices, changed values.
    bool on_event(const html::element& self, html::behavior_params& params) override;

protected:
    std::optional<ui::LRESULT> OnMessage(unsigned message, ui::WPARAM wparam, ui::LPARAM lparam) override;

private:
    // Posted by a drop to itself: the analysis starts once the drop has been answered.
    static constexpr unsigned WM_ANALYZE_DROPPED_FILE = ui::WM_USER + 0x11;

    struct click_row;
    struct menu_row;
    static const click_row click_rows[];
    static const menu_row menu_rows[];

    bool dispatch(const html::element& self, html::behavior_params& params);
    void send_system_command(ui::WPARAM command);
    void minimize();
    void toggle_maximize();
    void close();
    void open_help_page();
    void open_log_file();
    void open_settings();

    // Display (main_view_display.cpp).
    void show_waveform(const WaveformPeaks& peaks);
    void show_loaded_file();
    void show_read_time(double seconds);
    void show_full_time(double seconds);
    void show_status(int state);
    void set_start_from_position();
    void set_end_from_position();
    void sync_from_slider();
    void sync_from_start();
    void sync_from_end();
    void sync_from_length();
    // Runs a selection rule on what the page holds and writes back what it changed.
    void change_selection(selection_change (*rule)(const selection_fields&));
    selection_fields read_selection();
    void write_selection(const selection_fields& before, const selection_change& change);

    // Commands and dialogs (main_view_commands.cpp).
    // Runs the box of a task the controller accepted: the progress and the end notice
    // (on_end) go to it while it runs; afterwards a box that could not be opened is told to
    // the user, and one ended by Cancel or a failure stops the engine. The end notice of a
    // task whose box the user closed comes after that stop and goes to after_cancel.
    template <class Box>
    void run_task_box(Box& box, std::function<void(bool)>& end_sink, std::function<void(bool)> on_end,
                      std::function<void(bool)> after_cancel = nullptr);
    void analyze_file(const std::wstring& path);
    void browse_file();
    void play();
    void pause();
    void stop();
    void seek(const html::element& slider);
    void preview();
    void export_selection();
    // The pieces of a preview or an export from the page's selection, fades and volume.
    trim_piece trim_from_page();
    std::wstring fade_from_page(double length);
    std::wstring volume_from_page();
    std::optional<std::wstring> choose_output_file();
    bool output_can_be_written(const std::wstring& input, const std::wstring& output);
    void OnDropFiles(const std::vector<std::wstring>& dropped);
    void analyze_dropped_file();

    // Page access.
    html::element element(const wchar_t* id);
    int attribute_number(const wchar_t* id, const char* name);
    void set_attribute_number(const wchar_t* id, const char* name, int number);
    // The loaded file (the attribute "file" of "input_file"): "none" until a file loaded.
    std::wstring loaded_file();
    static bool is_file(const std::wstring& loaded) { return loaded.size() > 4; }
    // Asks an element's behavior to read its attributes again and redraw, after this handler.
    static void post_refresh(const html::element& target);

    std::function<bool(const std::wstring&)> command_sink;
    std::wstring input_path;
    std::function<void(double)> progress_sink;
    std::function<void(bool)> converted_sink;
    std::function<void(bool)> loaded_sink;
    std::function<void()> open_settings_box;
    // Which of the play and pause buttons show: 1 pause, 0 play, 99 before the first state.
    int last_shown_play_state = 99;
    // The file of a drop, analysed once the drop itself has been answered.
    std::optional<std::wstring> dropped_file;
};
