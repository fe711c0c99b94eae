#pragma once
// The selection as the main page holds it four times over: the slider's times and the start,
// end and length fields, all in whole milliseconds. Each rule takes what the page holds after
// one change (a new duration, a set button, the user's edit of one of them) and answers what
// the page must hold then, with the elements whose shown value changed and need a refresh.
// The start stays below the end: the start field's maximum is the end minus 1, the end
// field's minimum the start plus 1.

struct time_field {
    int time = 0;
    int time_min = 0;
    int time_max = 0;
    bool operator==(const time_field&) const = default;
};

struct selection_fields {
    // The slider's attributes.
    int current_time = 0;
    int start_time = 0;
    int end_time = 0;
    int full_time = 0;
    // The time fields.
    time_field start;
    time_field end;
    time_field length;
    bool operator==(const selection_fields&) const = default;
};

enum refresh_target : unsigned {
    refresh_start = 0x1,
    refresh_end = 0x2,
    refresh_length = 0x4,
    refresh_slider = 0x8,
};

struct selection_change {
    selection_fields fields;
    unsigned refresh = 0;  // refresh_target bits
};

// A file of the given seconds was loaded: the selection from 23.6 % to 61.8 % of it, the
// position at 0.
selection_change selection_for_duration(const selection_fields& page, double seconds);

// The set buttons: the play position becomes the start (or the end). A position at or after
// the end moves the end to the end of the file; one at or before the start moves the start
// to 0. Nothing changes before a file is loaded.
selection_change set_start_from_position(const selection_fields& page);
selection_change set_end_from_position(const selection_fields& page);

// The user dragged the slider's selection, or edited the start, end or length field.
selection_change sync_from_slider(const selection_fields& page);
selection_change sync_from_start(const selection_fields& page);
selection_change sync_from_end(const selection_fields& page);
selection_change sync_from_length(const selection_fields& page);

// The value truncated toward zero and kept within the range of int; 0 for a value that is not
// a number.
int truncate_to_int(double value);
