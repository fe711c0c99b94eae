#pragma once
// One open input file of a task: reads samples, applies the file's volume with rounding and
// clipping, and logs read errors and clip counts. Used by one thread at a time.
//
// The signal, encoding and out-of-band records are this object's own copies, taken when the
// file is opened: they stay valid (an effects chain keeps a pointer to the encoding) when a
// seek has to reopen the file.

#include "engine/command/options.h"
#include "engine/io/file_change.h"
#include "engine/io/input_facts.h"

#include <sox.h>

#include <cstdint>
#include <string>

class InputFile {
public:
    explicit InputFile(const FileParameter& param);   // throws vl_error "Can not open {1}."
    ~InputFile();                                    // logs the clip reports, closes the file
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Reads up to count interleaved samples; a short count at the end or on a read error.
    std::size_t read(sox_sample_t* buffer, std::size_t count);

    // Moves the read position to a sample offset (a whole number of frames). The samples read
    // next are those at the offset, whatever was read or sought before; false changes nothing.
    bool seek(std::uint64_t offset);
    bool can_seek() const;

    // The command's volume (HUGE_VAL when it gave none), not the factor applied.
    double volume() const { return m_volume; }
    // The open handle; a seek may replace it.
    const sox_format_t* handle() const { return m_handle; }
    // The signal's length is what the file holds (input_facts.h), which a WAV may tell to be less
    // than its header announces, or some when it announces none; it ends where the format first
    // changes in a file of parts.
    sox_signalinfo_t* signal() { return &m_signal; }
    // The length (samples over all channels) that the file's header announced; 0 when unknown.
    std::uint64_t announced_length() const { return m_facts.announced; }
    // The speaker position of each channel as the file stated it when it opened; empty when not known.
    const SpeakerLayout& speakers() const { return m_facts.speakers; }
    // The announced length is SoX's estimate (an MP3's), which may be off by a frame or more.
    bool length_estimated() const;
    // What became of the file read (a regular one) since it was opened: seen through the
    // descriptor that reads it, so a file put in its place under its name changes nothing.
    FileChangeKind change_since_open() const { return m_change.kind(); }
    sox_encodinginfo_t* encoding() { return &m_encoding; }
    sox_oob_t* oob() { return &m_oob; }
    // Sets the channel count of a file that does not tell it.
    void set_channels(unsigned channels);

    // A read ended on an error of the file (not at its end).
    bool read_failed() const { return m_read_failed; }

private:
    // Opens the file with the facts it stated when it was first opened (none: the first open).
    sox_format_t* open_handle(const InputFacts* known);
    void apply_volume(sox_sample_t* buffer, std::size_t count);

    double m_volume;
    double m_effective_volume;
    std::uint64_t m_volume_clips = 0;
    sox_format_t* m_handle = nullptr;

    // What reopening needs: the name and type as given and the command's overrides.
    std::string m_name;
    std::string m_type;
    sox_signalinfo_t m_signal_override;
    sox_encodinginfo_t m_encoding_override;

    sox_signalinfo_t m_signal;
    sox_encodinginfo_t m_encoding;
    sox_oob_t m_oob;
    bool m_fresh = true;                    // nothing read or sought on this handle yet
    std::uint64_t m_earlier_clips = 0;      // clips of handles closed by reopening
    bool m_read_failed = false;
    InputFacts m_facts;
    FileChange m_change;
};
