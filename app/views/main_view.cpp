/*
 * Connects the main page to the controller. bind_controller sends command lines to the controller
 * and registers its callbacks; each callback forwards to a display method or to a sink that a
 * running task box has filled. Page events arrive through on_event, which wraps dispatch with
 * logging and a message. dispatch finds the action by button id or by menu text in two static
 * tables. Window messages clear the command sink on destroy and split a drop into its answer and a
 * later posted analysis. The page helpers look elements up by id on every call rather than keeping
 * them.
 */
#include "app/views/main_view.h"

#include "app/behaviors/int_attribute.h"
#include "app/behaviors/page_behaviors.h"
#include "app/resources/help_page.h"
#include "base/guarded.h"
#include "platform/shell/folders.h"
#include "platform/shell/launch.h"
#include "platform/ui/message_box.h"
#include "platform/ui/uri_list.h"

#include <utility>

namespace {

// A web address that Help opens in place of the program's own help page: a build setting,
// never made from input; empty unless a distributor gives one.
constexpr wchar_t support_page_address[] = L"" CUT_SUPPORT_PAGE_ADDRESS;

// Shown for any exception a handler catches; the details go to the log through
// log_handler_exception.
constexpr wchar_t something_went_wrong[] = L"Something went wrong!";

}  // namespace

// Maps a button id to the member it runs: dispatch compares the clicked element's id with each row
// in table order and runs only the first match.
struct CMainView::click_row {
    const wchar_t* id;
    void (CMainView::*action)();
};

// Button ids in match order.
const CMainView::click_row CMainView::click_rows[] = {
    {L"min_box", &CMainView::minimize},
    {L"max_box", &CMainView::toggle_maximize},
    {L"close_box", &CMainView::close},
    {L"browse-button", &CMainView::browse_file},
    {L"play-button", &CMainView::play},
    {L"pause-button", &CMainView::pause},
    {L"stop-button", &CMainView::stop},
    {L"go-button", &CMainView::export_selection},
    {L"preview-button", &CMainView::preview},
    {L"set_beg", &CMainView::set_start_from_position},
    {L"set_end", &CMainView::set_end_from_position},
};

// Same scheme as click_row, keyed by the item's inner text; dispatch consults it only for items
// whose parent has the id options_menu.
struct CMainView::menu_row {
    const wchar_t* text;
    void (CMainView::*action)();
};

// Items of the options menu, by their exact text.
const CMainView::menu_row CMainView::menu_rows[] = {
    {L"Help", &CMainView::open_help_page},
    {L"Open log file", &CMainView::open_log_file},
    {L"Settings", &CMainView::open_settings},
};

CMainView::CMainView() : layout_view(L"Default", L"CMainView::OnCreate - LoadHtmlResource(L\"Default\")") {}

CMainView::~CMainView() = default;

bool CMainView::bind_controller(app_core* controller)
{
    // Without a controller nothing is registered and command_sink keeps whatever it held.
    if (!controller)
        return false;
    try {
        // The controller pointer is captured by the sink, so it must stay valid while command_sink
        // is set; WM_DESTROY clears it.
        command_sink = [controller](const std::wstring& line) { return controller->execute(line); };
        command_sink(L"reset");
        controller->register_ui_handler_waveform([this](const WaveformPeaks& peaks) { show_waveform(peaks); });
        controller->register_ui_handler_tell_user([](const wchar_t* text, bool ask) {
            return ui::MessageBox(text, ask ? ui::MB_OKCANCEL : ui::MB_OK) == ui::IDOK;
        });
        controller->register_ui_handler_full_time([this](double seconds) { show_full_time(seconds); });
        controller->register_ui_handler_read_time([this](double seconds) { show_read_time(seconds); });
        // loaded_sink is filled only while a load box runs, so this notice is what ends that box;
        // the file name is shown only on success.
        controller->register_ui_handler_loaded_file([this](bool loaded) {
            if (loaded_sink)
                loaded_sink(loaded);
            if (loaded)
                show_loaded_file();
        });
        // Progress reaches a box only while run_task_box has filled progress_sink; at any other
        // time it is dropped.
        controller->register_ui_handler_progress([this](double done) {
            if (progress_sink)
                progress_sink(done);
        });
        // std::exchange empties converted_sink before the call, so a repeated notice finds nothing
        // to run.
        controller->register_ui_handler_converted_file([this](bool converted) {
            // One notice ends one export.
            if (const auto sink = std::exchange(converted_sink, nullptr))
                sink(converted);
        });
        controller->register_ui_handler_status([this](int state) { show_status(state); });
    } catch (const std::exception& error) {
        log_handler_exception(L"CMainView::bind_controller()", error);
        ui::MessageBox(something_went_wrong, ui::MB_OK);
    }
    return true;
}

// An exception from any dispatched action is logged and shown here, and the event then counts as
// unhandled.
bool CMainView::on_event(const html::element& self, html::behavior_params& params)
{
    try {
        return dispatch(self, params);
    } catch (const std::exception& error) {
        log_handler_exception(L"CMainView::on_event()", error);
        ui::MessageBox(something_went_wrong, ui::MB_OK);
        return false;
    }
}

bool CMainView::dispatch(const html::element& self, html::behavior_params& params)
{
    switch (params.code) {
    case html::button_click: {
        // An element without an id yields an empty string, which matches no row.
        const std::wstring id = params.target.attribute_or("id", L"");
        for (const click_row& row : click_rows) {
            if (id == row.id) {
                (this->*row.action)();
                return true;
            }
        }
        return false;
    }
    case html::menu_item_click: {
        // Menu items outside options_menu are left for other handlers.
        if (params.target.parent().attribute_or("id", L"") != L"options_menu")
            return false;
        const std::wstring text = params.target.inner_text();
        for (const menu_row& row : menu_rows) {
            if (text == row.text) {
                (this->*row.action)();
                return true;
            }
        }
        return false;
    }
    case html::edit_value_changed: {
        const std::wstring id = self.attribute_or("id", L"");
        // A position change seeks only for slider0, but it is claimed as handled for any element.
        if (params.reason == reason_position_changed) {
            if (id == L"slider0")
                seek(self);
            return true;
        }
        // A typed time on one of the four elements recomputes the others through the selection
        // rules; a change on any other element is still reported as handled.
        if (params.reason == reason_time_changed) {
            if (id == L"slider0")
                sync_from_slider();
            else if (id == L"start_time")
                sync_from_start();
            else if (id == L"end_time")
                sync_from_end();
            else if (id == L"length_time")
                sync_from_length();
            return true;
        }
        // Any other reason, such as the reason_refresh that post_refresh posts, is left unhandled.
        return false;
    }
    default:
        return false;
    }
}

std::optional<ui::LRESULT> CMainView::OnMessage(unsigned message, ui::WPARAM wparam, ui::LPARAM)
{
    switch (message) {
    case ui::WM_DESTROY:
        // Clearing the sink releases the controller pointer it captured, so later actions send
        // nothing.
        command_sink = nullptr;
        return std::nullopt;
    case ui::WM_DROPFILES:
        // The drop is answered at once; the analysis and its modal box run later, on the posted
        // WM_ANALYZE_DROPPED_FILE.
        OnDropFiles(ui::DroppedFiles(wparam));
        return 0;
    case WM_ANALYZE_DROPPED_FILE:
        analyze_dropped_file();
        return 0;
    default:
        return std::nullopt;
    }
}

void CMainView::send_system_command(ui::WPARAM command)
{
    // Without a parent window the command is dropped.
    if (ui::Window* parent = GetParent())
        parent->SendMessage(ui::WM_SYSCOMMAND, command, 0);
}

void CMainView::minimize()
{
    send_system_command(ui::SC_MINIMIZE);
}

void CMainView::toggle_maximize()
{
    const ui::Window* parent = GetParent();
    // Restores when the parent is already maximized. With no parent it asks to maximize, which
    // send_system_command then drops.
    send_system_command(parent && parent->IsZoomed() ? ui::SC_RESTORE : ui::SC_MAXIMIZE);
}

void CMainView::close()
{
    send_system_command(ui::SC_CLOSE);
}

void CMainView::open_help_page()
{
    // A non-empty build-time address takes the place of the bundled page.
    if (*support_page_address) {
        shell::open_with_default(support_page_address);
        return;
    }
    const std::wstring folder = data_folder();
    // The page is written into the data folder on each request and opened from there; when writing
    // fails, the user is told which folder it was.
    if (const std::optional<std::wstring> page = write_help_page(folder))
        shell::open_with_default(*page);
    else
        ui::MessageBox(L"The help page cannot be written into " + folder + L".", ui::MB_OK);
}

void CMainView::open_log_file()
{
    shell::open_with_default(data_folder() + L"/log.txt");
}

void CMainView::open_settings()
{
    if (open_settings_box)
        open_settings_box();
}

// Gives an empty element when the root cannot be found; otherwise the result is whatever the id
// lookup returns.
html::element CMainView::element(const wchar_t* id)
{
    bool ok = true;
    const html::element root = GetRootElement(ok);
    return ok ? GetElementById(id, ok, root) : html::element();
}

int CMainView::attribute_number(const wchar_t* id, const char* name)
{
    return read_int_attribute(element(id), name);
}

void CMainView::set_attribute_number(const wchar_t* id, const char* name, int number)
{
    write_int_attribute(element(id), name, number);
}

std::wstring CMainView::loaded_file()
{
    // An empty answer, from a missing element or attribute, fails is_file just as "none" does,
    // since "none" has only 4 characters.
    return element(L"input_file").attribute_or("file", L"");
}

void CMainView::post_refresh(const html::element& target)
{
    target.post_event(html::edit_value_changed, reason_refresh, target);
}
