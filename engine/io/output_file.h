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

    // Writes count interleaved samples; returns how many were written (short on an error, also
    // one that the format's writer did not notice).
    std::size_t write(const sox_sample_t* buffer, std::size_t count);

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
    bool m_write_failed = false;
    bool m_closed = false;
    int m_close_result = SOX_SUCCESS;
};
