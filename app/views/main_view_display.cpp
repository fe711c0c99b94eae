// The main view's displays: what the controller's callbacks show on the page, and the rules
// that keep the slider and the three time fields consistent.
#include "app/views/main_view.h"

#include "app/behaviors/time_text.h"
#include "base/text_convert.h"

#include <filesystem>

void CMainView::show_waveform(const WaveformPeaks& peaks)
{
    // [largest 1, smallest 1, largest 2, smallest 2, ...]
    html::value::array values;
    // Two values per peak, so reserving 2 * peaks.size() holds them all without reallocating.
    values.reserve(2 * peaks.size());
    for (const auto& [largest, smallest] : peaks) {
        values.push_back(html::value::from_float(largest));
        values.push_back(html::value::from_float(smallest));
    }
    // The waveform reaches the slider as its value. For example, peaks {(0.8, -0.5), (0.3, -0.1)}
    // become [0.8, -0.5, 0.3, -0.1].
    element(L"slider0").set_value(html::value::from_array(std::move(values)));
}

void CMainView::show_loaded_file()
{
    // The name comes from input_path, which analyze_file set, not from the callback;
    // std::filesystem works on the narrow form of the path.
    const std::wstring name = narrow_to_wide(std::filesystem::path(wide_to_narrow(input_path)).filename().native());
    const html::element input_file = element(L"input_file");
    // The full path goes into the attribute that loaded_file reads, and only the bare name is
    // displayed.
    input_file.set_attribute("file", input_path);
    input_file.set_value(html::value::from_string(name));
}

void CMainView::show_read_time(double seconds)
{
    // Seconds become whole milliseconds, the unit of the slider's attributes: 12.3456 s gives
    // 12345.
    const int milliseconds = truncate_to_int(seconds * 1000);
    element(L"read-time-label").set_value(html::value::from_string(time_text(milliseconds)));
    set_attribute_number(L"slider0", "current_time", milliseconds);
    post_refresh(element(L"slider0"));
}

void CMainView::show_full_time(double seconds)
{
    const selection_fields before = read_selection();
    // A new duration recomputes the selection through selection_for_duration; write_selection then
    // writes only the attributes that differ from before.
    const selection_change change = selection_for_duration(before, seconds);
    element(L"full-time-label").set_value(html::value::from_string(time_text(change.fields.full_time)));
    element(L"read-time-label").set_value(html::value::from_string(time_text(0)));
    element(L"slider0").set_state(0, html::state_disabled);
    write_selection(before, change);
}

void CMainView::show_status(int state)
{
    // Only state 2 counts as playing; every other state shows the Play button.
    const int playing = state == 2 ? 1 : 0;
    // Skips restyling when the buttons already match. The starting value 99 equals neither 0 nor
    // 1, so the first state is always applied.
    if (playing == last_shown_play_state)
        return;
    last_shown_play_state = playing;
    element(L"play-button").set_style_attribute("display", playing ? L"none" : L"block");
    element(L"pause-button").set_style_attribute("display", playing ? L"block" : L"none");
}

void CMainView::set_start_from_position()
{
    // The :: prefix calls the free selection rule of the same name, not this member.
    change_selection(::set_start_from_position);
}

void CMainView::set_end_from_position()
{
    change_selection(::set_end_from_position);
}

void CMainView::sync_from_slider()
{
    change_selection(::sync_from_slider);
}

void CMainView::sync_from_start()
{
    change_selection(::sync_from_start);
}

void CMainView::sync_from_end()
{
    change_selection(::sync_from_end);
}

void CMainView::sync_from_length()
{
    change_selection(::sync_from_length);
}

// Every edit of the selection goes through this same round: read the page, apply the rule, write
// back the differences.
void CMainView::change_selection(selection_change (*rule)(const selection_fields&))
{
    const selection_fields before = read_selection();
    write_selection(before, rule(before));
}

namespace {

// Where each time of the selection lives on the page.
struct selection_attribute {
    const wchar_t* id;
    const char* name;
    // Each row sets exactly one route: slider for slider0's four numbers, or field with part for a
    // time field's time, minimum or maximum.
    int selection_fields::*slider = nullptr;
    time_field selection_fields::*field = nullptr;
    int time_field::*part = nullptr;
};

// Thirteen attributes: four on slider0 and three on each of the three time fields. read_selection
// and write_selection walk this same table, so they always cover the same attributes.
const selection_attribute selection_attributes[] = {
    {L"slider0", "current_time", &selection_fields::current_time},
    {L"slider0", "start_time", &selection_fields::start_time},
    {L"slider0", "end_time", &selection_fields::end_time},
    {L"slider0", "full_time", &selection_fields::full_time},
    {L"start_time", "time", nullptr, &selection_fields::start, &time_field::time},
    {L"start_time", "time_min", nullptr, &selection_fields::start, &time_field::time_min},
    {L"start_time", "time_max", nullptr, &selection_fields::start, &time_field::time_max},
    {L"end_time", "time", nullptr, &selection_fields::end, &time_field::time},
    {L"end_time", "time_min", nullptr, &selection_fields::end, &time_field::time_min},
    {L"end_time", "time_max", nullptr, &selection_fields::end, &time_field::time_max},
    {L"length_time", "time", nullptr, &selection_fields::length, &time_field::time},
    {L"length_time", "time_min", nullptr, &selection_fields::length, &time_field::time_min},
    {L"length_time", "time_max", nullptr, &selection_fields::length, &time_field::time_max},
};

int& number_of(selection_fields& fields, const selection_attribute& attribute)
{
    // A time-field row takes two member steps, for example fields.start and then its time_min.
    return attribute.slider ? fields.*attribute.slider : fields.*attribute.field.*attribute.part;
}

}  // namespace

selection_fields CMainView::read_selection()
{
    selection_fields fields;
    for (const selection_attribute& attribute : selection_attributes)
        number_of(fields, attribute) = attribute_number(attribute.id, attribute.name);
    return fields;
}

void CMainView::write_selection(const selection_fields& before, const selection_change& change)
{
    // Copies, because number_of needs non-const references.
    selection_fields old = before;
    selection_fields now = change.fields;
    for (const selection_attribute& attribute : selection_attributes) {
        // Only changed numbers are written, so an unchanged attribute is left untouched.
        if (number_of(now, attribute) != number_of(old, attribute))
            set_attribute_number(attribute.id, attribute.name, number_of(now, attribute));
    }
    // The refresh posts come after every write, so each behavior rereads the new attributes; this
    // table fixes the order of the posts.
    const std::pair<refresh_target, const wchar_t*> targets[] = {
        {refresh_start, L"start_time"},
        {refresh_end, L"end_time"},
        {refresh_length, L"length_time"},
        {refresh_slider, L"slider0"},
    };
    for (const auto& [bit, id] : targets) {
        if (change.refresh & bit)
            post_refresh(element(id));
    }
}
