#pragma once
// What an input file holds, stated once when it is opened, by the one reader of its format: the
// samples it holds and the speaker position of each channel. A file opened again (for a seek)
// takes them over and is not read for them again.

#include "engine/speakers/speaker_layout.h"

#include <sox.h>

#include <cstdint>

struct InputFacts {
    // The length (samples over all channels) that the header announced; 0 when unknown.
    std::uint64_t announced = 0;
    // What the file holds: a WAV's data may hold less than its header announces, or some when it
    // announces none (wav_facts.h); every other file holds what it announces. A file whose parts
    // change format part of the way holds what comes before the first change (first_format.h).
    sox_uint64_t held = 0;
    bool ends_at_format_change = false;
    // One position for each channel; empty when not known.
    SpeakerLayout speakers;
    // SoX reads nothing of a WAV that announces no samples, so one that holds some all the same
    // is opened with its announced length ignored, and SoX then reads on to the end of the file.
    bool length_ignored = false;
};

struct OpenedInput {
    sox_format_t* handle = nullptr;   // null when the file could not be opened
    InputFacts facts;
};

// Opens a file for reading as sox_open_read does, with its facts: those of `known` (an earlier
// open of the same file), which are taken over without reading the file for them, else those
// that it states now. The handle's length is what the file holds, unless `signal` says to ignore
// the length (which then stays unknown).
OpenedInput open_input(const char* path, const sox_signalinfo_t* signal, const sox_encodinginfo_t* encoding,
                       const char* type, const InputFacts* known = nullptr);
