#pragma once
// One open output file (or audio device) of a task: writes samples, logs write errors and the
// clip count. Every write of a file's stream and its close are checked (checked_stream.h). The
// file is complete only after close() has succeeded; the destructor closes a file that was not
// closed and ignores the answer. Used by one thread at a time.

#include "engine/command/options.h"
#include "engine/io/checked_stream.h"

#include <sox.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class OutputFile {
public:
    // Opens param.name; messages and log lines name shown_name (the output as the user named
    // it, when param.name is a temporary file), or param.name when it is empty. Once stop is set,
    // a write that waits fails when its thread is interrupted (checked_stream.h). Throws vl_error
    // "Can not open {1}.".
    explicit OutputFile(const FileParameter& param, const std::string& shown_name = {},
                        const std::atomic<bool>* stop = nullptr);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The rate and channel count (and the rest of the signal) that the format's writer settled
    // on when the file opened.
    const sox_signalinfo_t& signal() const { return m_handle->signal; }

    // Whether the file is a WAV file whose header names its channels' speakers
    // (wav_output_speakers.h).
    bool names_wav_speakers() const { return m_names_wav_speakers; }

    // Writes count interleaved samples; returns how many were written (short on an error, also
    // one that the format's writer did not notice). Nothing is written when the samples would
    // take the file past what its format can hold (a WAV file's sizes are 32-bit numbers).
    std::size_t write(const sox_sample_t* buffer, std::size_t count);

    // Throws vl_error when that many more samples would not fit in the file's format.
    void check_room(std::uint64_t samples) const;

    // A write was refused because the file would not have fitted in its format.
    bool too_large() const { return m_too_large; }

    // Throws the vl_error that says the file would not fit in its format.
    [[noreturn]] void refuse_too_large() const;

    // A write fell short.
    bool write_failed() const { return m_write_failed; }

    // Finishes the file (header rewrite, encoder flush) and closes it: SOX_SUCCESS, or an error
    // code when a write fell short or finishing, writing out what was still buffered or closing
    // failed. Later calls repeat the answer.
    int close();

private:
    CheckedStream m_stream;   // outlives the handle, whose stream it is
    sox_format_t* m_handle;
    std::string m_report_name;   // the name that log lines give
    bool m_names_wav_speakers = false;
    bool m_write_failed = false;
    bool m_too_large = false;
    bool m_closed = false;
    int m_close_result = SOX_SUCCESS;
};
