// The main view's actions: the command lines of the page's buttons, the slider and drops, the
// open and save choosers, the export's checks, and the load and export boxes.
#include "app/views/main_view.h"

#include "app/behaviors/int_attribute.h"
#include "app/boxes/export_box.h"
#include "app/boxes/load_box.h"
#include "app/settings/settings_manager.h"
#include "app/behaviors/time_text.h"
#include "app/views/commands.h"
#include "app/views/folder_drop.h"
#include "app/views/output_checks.h"
#include "base/guarded.h"
#include "base/text_convert.h"
#include "platform/shell/launch.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/message_box.h"

#include <filesystem>

namespace {

constexpr wchar_t box_failed[] = L"Dialog box could not be created!";

// The save chooser's filters; the extension of each is appended to a name typed without one.
const std::pair<const wchar_t*, const wchar_t*> output_filters[] = {
    {L"iPhone Ringtones", L".m4r"},
    {L"MP3 Files", L".mp3"},
    {L"OGG Files", L".ogg"},
    {L"WAV Files", L".wav"},
};

// Empties the box's sinks when its modal loop ends, however it ends, so that a late notice
// from the controller reaches no box.
class box_sinks {
public:
    box_sinks(std::function<void(double)>& progress, std::function<void(bool)>& end) : m_progress(progress), m_end(end) {}
    ~box_sinks()
    {
        m_progress = nullptr;
        m_end = nullptr;
    }
    box_sinks(const box_sinks&) = delete;
    box_sinks& operator=(const box_sinks&) = delete;

private:
    std::function<void(double)>& m_progress;
    std::function<void(bool)>& m_end;
};

}  // namespace

template <class Box>
void CMainView::run_task_box(Box& box, std::function<void(bool)>& end_sink, std::function<void(bool)> on_end,
                             std::function<void(bool)> after_cancel)
{
    int answer;
    bool ended = false;
    {
        const box_sinks sinks(progress_sink, end_sink);
        progress_sink = [&box](double done) { box.SetProgress(done); };
        end_sink = [&ended, &on_end](bool result) {
            ended = true;
            on_end(result);
        };
        answer = box.DoModal();
    }
    if (answer == -1) {
        ui::MessageBox(box_failed, ui::MB_OK);
    } else if (answer == ui::IDCANCEL) {
        // Closed by the user before the task's end: the end notice still comes, after the stop.
        if (!ended)
            end_sink = std::move(after_cancel);
        command_sink(L"reset");
    }
}

void CMainView::analyze_file(const std::wstring& path)
{
    input_path = path;
    // No box waits for an analysis that the controller did not start.
    if (!command_sink(analyze_command(path)))
        return;
    CLoadBoxFrame box(this, path);
    run_task_box(box, loaded_sink, [&box](bool loaded) { box.EndDialog(loaded ? ui::IDOK : ui::IDCANCEL); });
}

void CMainView::browse_file()
{
    ui::FileChooserRequest request;
    request.owner = this;
    request.filters = {{L"Supported Files",
                        {L"*.mp3", L"*.ogg", L"*.wav", L"*.m4a", L"*.avi", L"*.wmv", L"*.mkv", L"*.mp4", L"*.rm",
                         L"*.rmvb"}}};
    request.name = loaded_file();
    const std::optional<ui::ChosenFile> chosen = ui::file_chooser().Choose(request);
    if (chosen && IsWindow())
        analyze_file(chosen->path);
}

void CMainView::play()
{
    const std::wstring file = loaded_file();
    if (!is_file(file))
        return;
    command_sink(play_command(file, attribute_number(L"slider0", "current_time") / 1000.0));
}

void CMainView::pause()
{
    // The slider keeps the last play position, so that Play resumes from it.
    command_sink(L"reset");
}

void CMainView::stop()
{
    command_sink(L"reset");
    set_attribute_number(L"slider0", "current_time", 0);
    post_refresh(element(L"slider0"));
}

void CMainView::seek(const html::element& slider)
{
    // The slider is disabled until a file is loaded.
    const int position = read_int_attribute(slider, "current_time");
    command_sink(seek_command(loaded_file(), position / 1000.0));
    element(L"read-time-label").set_value(html::value::from_string(time_text(position)));
}

trim_piece CMainView::trim_from_page()
{
    return make_trim_piece(attribute_number(L"start_time", "time"), attribute_number(L"end_time", "time"));
}

std::wstring CMainView::fade_from_page(double length)
{
    const int fade_in = element(L"fade-in").get_value().to_int().value_or(0);
    const int fade_out = element(L"fade-out").get_value().to_int().value_or(0);
    return fade_piece(fade_in, fade_out, length);
}

std::wstring CMainView::volume_from_page()
{
    return volume_piece(element(L"volume-adjuster").get_value().to_float().value_or(1.0));
}

void CMainView::preview()
{
    const std::wstring file = loaded_file();
    if (!is_file(file))
        return;
    const trim_piece trim = trim_from_page();
    command_sink(preview_command(volume_from_page(), file, trim.text, fade_from_page(trim.length)));
}

void CMainView::export_selection()
{
    const trim_piece trim = trim_from_page();
    const std::wstring file = loaded_file();
    if (!is_file(file))
        return;
    const std::optional<std::wstring> output = choose_output_file();
    if (!output || !output_can_be_written(file, *output))
        return;

    const std::wstring options = output_options(*output, main_settings::instance());
    const std::wstring line = edit_command(volume_from_page(), file, options, trim.text, fade_from_page(trim.length));
    // No box waits for an export that the controller did not start.
    if (!command_sink(line))
        return;

    CExportBoxFrame box(this, *output);
    run_task_box(
        box, converted_sink,
        [&box](bool converted) {
            if (converted)
                box.view().ShowOutputFile();
            box.EndDialog(converted ? ui::IDOK : ui::IDCANCEL);
        },
        // A Cancel that comes while the engine replaces the old file with the finished export
        // is too late to stop it: the export is whole and shown as any finished export is.
        [path = *output](bool converted) {
            if (converted)
                shell::show_in_file_manager(path);
        });
}

bool CMainView::output_can_be_written(const std::wstring& input, const std::wstring& output)
{
    if (same_file(input, output)) {
        ui::MessageBox(L"Output file is the same file as the input file, please check it out!", ui::MB_OK);
        return false;
    }
    const output_state state = inspect_output(output);
    if (state.kind == output_kind::other) {
        ui::MessageBox(output_refused_message(output, state.reason), ui::MB_OK);
        return false;
    }
    if (state.kind == output_kind::regular &&
        ui::MessageBox(L"File: " + output + L" already exists. \n\nDo you want to replace it?", ui::MB_OKCANCEL) != ui::IDOK)
        return false;
    if (const std::optional<std::wstring> reason = try_write_access(output)) {
        ui::MessageBox(output_refused_message(output, *reason), ui::MB_OK);
        return false;
    }
    return true;
}

std::optional<std::wstring> CMainView::choose_output_file()
{
    main_settings& settings = main_settings::instance();
    ui::FileChooserRequest request;
    request.save = true;
    request.owner = this;
    for (const auto& [name, extension] : output_filters)
        request.filters.push_back({name, {std::wstring(L"*") + extension}});
    request.filter_index = settings.default_index;
    request.folder = settings.default_dir;
    const std::optional<ui::ChosenFile> chosen = ui::file_chooser().Choose(request);
    if (!chosen || !IsWindow())
        return std::nullopt;

    std::wstring path = chosen->path;
    if (lower_case_extension(path).empty() && chosen->filter_index >= 1 &&
        chosen->filter_index <= static_cast<int>(std::size(output_filters)))
        path += output_filters[chosen->filter_index - 1].second;
    try {
        settings.default_index = chosen->filter_index;
        settings.default_dir = narrow_to_wide(std::filesystem::path(wide_to_narrow(path)).parent_path().native());
    } catch (const std::exception&) {
        // The chooser's memory is a convenience; the export goes on without it.
    }
    return path;
}

void CMainView::OnDropFiles(const std::vector<std::wstring>& dropped)
{
    // Only the first file is analysed, so the walk stops there.
    const std::vector<std::wstring> files = dropped_media_files(dropped, 1);
    if (!files.empty()) {
        // The analysis and its box run after the drop has been answered.
        dropped_file = files.front();
        PostMessage(WM_ANALYZE_DROPPED_FILE);
    }
    SetFocus();
}

void CMainView::analyze_dropped_file()
{
    if (!dropped_file)
        return;
    const std::wstring path = std::move(*dropped_file);
    dropped_file.reset();
    guarded(L"CMainView::OnDropFiles", [&] { analyze_file(path); });
}
