#include "engine/io/output_file.h"

#include "base/log.h"
#include "base/messages.h"
#include "base/vl_error.h"
#include "engine/command/library_file_name.h"
#include "engine/io/format_table.h"
#include "engine/io/sox_file_log.h"
#include "engine/io/wav_output_speakers.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint64_t no_limit = std::numeric_limits<std::uint64_t>::max();

// The most bytes a file of the handle's format may hold: a WAV file gives its sizes as 32-bit
// numbers, so a larger one would announce a wrapped length to every reader.
std::uint64_t byte_limit(const sox_format_t* handle)
{
    return handled_as_wav(handle) ? 0xFFFFFFFFu : no_limit;
}

// Whether that many more samples fit: the bytes written so far (the header too) and the
// samples at their size in the file.
bool has_room(const sox_format_t* handle, std::uint64_t samples)
{
    const std::uint64_t limit = byte_limit(handle);
    if (limit == no_limit)
        return true;
    const std::uint64_t bytes_per_sample = std::max(1u, (handle->encoding.bits_per_sample + 7) / 8);
    return handle->tell_off <= limit && samples <= (limit - handle->tell_off) / bytes_per_sample;
}

}  // namespace

OutputFile::OutputFile(const FileParameter& param, const std::string& shown_name, const std::atomic<bool>* stop)
    : m_stream(stop),
      m_handle(sox_open_write(library_file_name(param.name, param.type).c_str(), &param.signal, &param.encoding,
                              param.type.empty() ? nullptr : param.type.c_str(), &param.oob, nullptr))
{
    const std::string& name = shown_name.empty() ? param.name : shown_name;
    if (!m_handle)
        VL_THROW(catalog_message(L"Can not open {1}.", narrow_to_wide(name)));
    m_report_name = (m_handle->handler.flags & SOX_FILE_DEVICE) ? report_name(m_handle) : name;
    m_stream.attach(m_handle);
    m_names_wav_speakers = ::names_wav_speakers(m_handle);
    m_handle->sox_errno = 0;   // a later error number belongs to this file's writes
}

OutputFile::~OutputFile()
{
    // The answer is the caller's to ask for; a report that fails does not leave a destructor.
    try {
        close();
    } catch (...) {
    }
}

std::size_t OutputFile::write(const sox_sample_t* buffer, std::size_t count)
{
    if (count == 0 || m_closed)
        return 0;
    if (!has_room(m_handle, count)) {
        m_too_large = true;
        m_write_failed = true;
        return 0;
    }
    // sox_write counts what it wrote into the handle itself.
    std::size_t written = sox_write(m_handle, buffer, count);
    if (m_stream.failure() != 0)
        written = 0;   // the writer went on after its stream failed
    if (written < count) {
        m_write_failed = true;
        if (m_handle->sox_errno != 0)
            log_file_error(m_handle, m_report_name);
    }
    return written;
}

void OutputFile::check_room(std::uint64_t samples) const
{
    if (!has_room(m_handle, samples))
        refuse_too_large();
}

void OutputFile::refuse_too_large() const
{
    VL_THROW(catalog_message(L"{1} would be larger than 4 GiB, more than a WAV file can hold.",
                             narrow_to_wide(m_report_name)));
}

int OutputFile::close()
{
    if (m_closed)
        return m_close_result;
    m_closed = true;
    log_clips(m_report_name, "output", m_handle->clips);
    m_close_result = sox_close(m_handle);
    const int failure = m_stream.failure();
    if (failure != 0 || m_write_failed)
        m_close_result = SOX_EOF;
    if (failure != 0)
        write_log(narrow_message("'{1}' error writing output file: {2}", m_report_name,
                                 std::string(std::strerror(failure))));
    return m_close_result;
}
