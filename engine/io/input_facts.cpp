/*
 * Opens an input file through sox_open_read and settles, once, what its format's reader says of
 * it: the length announced, the samples it holds and each channel's speaker. open_input either
 * takes over the facts of an earlier open or gathers them from a fresh handle through facts_of. A
 * WAV that announces no samples but holds some is closed and opened again with its length ignored,
 * so that SoX reads on to the end. Each path ends in hold_length, which sets the handle's length
 * to what the file holds, except where the command asked to ignore the length and the file has no
 * change of format.
 */
#include "engine/io/input_facts.h"

#include "engine/io/first_format.h"
#include "engine/io/format_table.h"
#include "engine/io/vorbis_flac_speakers.h"
#include "engine/io/wav_facts.h"

namespace {

bool ignores_length(const sox_signalinfo_t* signal)
{
    return signal && signal->length == SOX_IGNORE_LENGTH;
}

// The facts of a freshly opened file, each from its format's reader.
InputFacts facts_of(sox_format_t* handle, bool length_wanted)
{
    const sox_uint64_t announced = handle->signal.length;
    const unsigned channels = handle->signal.channels;
    InputFacts facts;
    // SOX_IGNORE_LENGTH stands for no announced length, so it becomes 0 here. held starts at the
    // raw header value, which the WAV reader or a change of format may replace.
    facts.announced = announced == SOX_IGNORE_LENGTH ? 0 : announced;
    facts.held = announced;
    if (handled_as_wav(handle)) {
        const WavFacts wav = wav_facts(handle, length_wanted);
        facts.held = wav.held;
        facts.speakers = speaker::layout_of_mask(wav.channel_mask, channels);
    } else if (handled_as_vorbis(handle) || handled_as_flac(handle)) {
        facts.speakers = vorbis_flac_speakers(handle);
    } else {
        facts.speakers = speaker::layout_of_mask(handler_speaker_mask(handle), channels);
    }
    // Nothing past a change of format, whatever the length.
    const sox_uint64_t before_change = first_format_length(handle, facts.held);
    // When held differs from what comes before the first change, the reading stops at that change,
    // and hold_length keeps that even for an ignored length.
    facts.ends_at_format_change = before_change != facts.held;
    facts.held = before_change;
    return facts;
}

sox_signalinfo_t ignoring_length(const sox_signalinfo_t* signal)
{
    // A null signal becomes a zero-filled one, so the copy always has a length field to set.
    sox_signalinfo_t ignoring = signal ? *signal : sox_signalinfo_t{};
    ignoring.length = SOX_IGNORE_LENGTH;
    return ignoring;
}

// The handle reads what the file holds. A length that the command said to ignore stays unknown,
// except that the reading ends where the format changes.
void hold_length(sox_format_t* handle, const sox_signalinfo_t* signal, const InputFacts& facts)
{
    if (!ignores_length(signal) || facts.ends_at_format_change)
        handle->signal.length = facts.held;
}

// Opens the file with its facts known.
sox_format_t* open_with(const char* path, const sox_signalinfo_t* signal, const sox_encodinginfo_t* encoding,
                        const char* type, const InputFacts& facts)
{
    const sox_signalinfo_t ignoring = ignoring_length(signal);
    sox_format_t* handle = sox_open_read(path, facts.length_ignored ? &ignoring : signal, encoding, type);
    if (handle)
        hold_length(handle, signal, facts);
    return handle;
}

}  // namespace

OpenedInput open_input(const char* path, const sox_signalinfo_t* signal, const sox_encodinginfo_t* encoding,
                       const char* type, const InputFacts* known)
{
    // Facts from an earlier open are reused, and the file is not read for them again.
    if (known)
        return {open_with(path, signal, encoding, type, *known), *known};
    sox_format_t* handle = sox_open_read(path, signal, encoding, type);
    if (!handle)
        return {};
    InputFacts facts = facts_of(handle, !ignores_length(signal));
    // For example, a WAV whose header says 0 but whose data holds 1000 samples meets all three
    // tests, so it is closed and opened again with its length ignored.
    facts.length_ignored = handle->signal.length == 0 && !ignores_length(signal) && facts.held != 0;
    if (!facts.length_ignored) {
        hold_length(handle, signal, facts);
        return {handle, facts};
    }
    sox_close(handle);
    return {open_with(path, signal, encoding, type, facts), facts};
}
