#include "app/views/selection.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The start field's and the end field's limits follow the other end of the selection.
void keep_start_below_end(selection_fields& fields)
{
    fields.start.time_max = fields.end.time - 1;
    fields.end.time_min = fields.start.time + 1;
}

// The length from the start to the end, and its maximum one millisecond short of the end
// field's maximum.
void length_from_start(selection_fields& fields)
{
    fields.length.time = fields.end.time - fields.start.time;
    fields.length.time_max = fields.end.time_max - fields.start.time - 1;
}

}  // namespace

selection_change selection_for_duration(const selection_fields& page, double seconds)
{
    const int full = truncate_to_int(seconds * 1000);
    const double end_exact = seconds * 618;
    const int end = truncate_to_int(end_exact);
    const int start = truncate_to_int(end_exact * 0.382);

    selection_change change{page, refresh_start | refresh_end | refresh_length | refresh_slider};
    selection_fields& fields = change.fields;
    fields.start.time = start;
    fields.end = {end, start + 1, full};
    fields.start.time_max = end - 1;
    fields.length = {end - start, 1, full - start};
    fields.current_time = 0;
    fields.start_time = start;
    fields.end_time = end;
    fields.full_time = full;
    return change;
}

selection_change set_start_from_position(const selection_fields& page)
{
    selection_change change{page, 0};
    if (page.full_time <= 0)
        return change;
    selection_fields& fields = change.fields;
    int position = page.current_time;
    if (position >= fields.end.time) {
        // The end goes to the end of the file, and the start stays a millisecond before it.
        position = std::min(position, page.full_time - 1);
        fields.end.time = page.full_time;
        fields.start.time_max = fields.end.time - 1;
        fields.end_time = fields.end.time;
        change.refresh |= refresh_end;
    }
    fields.start.time = position;
    fields.end.time_min = position + 1;
    length_from_start(fields);
    fields.start_time = position;
    change.refresh |= refresh_start | refresh_length | refresh_slider;
    return change;
}

selection_change set_end_from_position(const selection_fields& page)
{
    selection_change change{page, 0};
    if (page.full_time <= 0)
        return change;
    selection_fields& fields = change.fields;
    int position = page.current_time;
    if (position <= fields.start.time) {
        // The start goes to the beginning of the file, and the end stays a millisecond after it.
        position = std::max(position, 1);
        fields.start.time = 0;
        fields.end.time_min = 1;
        fields.length.time_max = fields.end.time_max - 1;
        fields.start_time = 0;
        change.refresh |= refresh_start;
    }
    fields.start.time_max = position - 1;
    fields.end.time = position;
    fields.length.time = position - fields.start.time;
    fields.end_time = position;
    change.refresh |= refresh_end | refresh_length | refresh_slider;
    return change;
}

selection_change sync_from_slider(const selection_fields& page)
{
    selection_change change{page, refresh_start | refresh_end | refresh_length};
    selection_fields& fields = change.fields;
    fields.start.time = page.start_time;
    fields.end.time = page.end_time;
    keep_start_below_end(fields);
    length_from_start(fields);
    return change;
}

selection_change sync_from_start(const selection_fields& page)
{
    selection_change change{page, refresh_slider | refresh_length};
    selection_fields& fields = change.fields;
    fields.start_time = fields.start.time;
    fields.end.time_min = fields.start.time + 1;
    length_from_start(fields);
    return change;
}

selection_change sync_from_end(const selection_fields& page)
{
    // The length field is hidden while the end field shows: it needs no refresh.
    selection_change change{page, refresh_slider};
    selection_fields& fields = change.fields;
    fields.end_time = fields.end.time;
    fields.start.time_max = fields.end.time - 1;
    fields.length.time = fields.end.time - fields.start.time;
    return change;
}

selection_change sync_from_length(const selection_fields& page)
{
    // The end field is hidden while the length field shows: it needs no refresh.
    selection_change change{page, refresh_slider};
    selection_fields& fields = change.fields;
    fields.end.time = fields.start.time + fields.length.time;
    fields.start.time_max = fields.end.time - 1;
    fields.end_time = fields.end.time;
    return change;
}

int truncate_to_int(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX)));
}
