#include "engine/io/output_file.h"

#include "base/log.h"
#include "base/messages.h"
#include "base/vl_error.h"
#include "engine/command/library_file_name.h"
#include "engine/io/sox_file_log.h"

#include <cerrno>
#include <cstdio>

OutputFile::OutputFile(const FileParameter& param)
    : m_handle(sox_open_write(library_file_name(param.name, param.type).c_str(), &param.signal, &param.encoding,
                              param.type.empty() ? nullptr : param.type.c_str(), &param.oob, nullptr))
{
    if (!m_handle)
        VL_THROW(catalog_message(L"Can not open {1}.", narrow_to_wide(param.name)));
}

OutputFile::~OutputFile()
{
    close();
}

std::size_t OutputFile::write(const sox_sample_t* buffer, std::size_t count)
{
    if (count == 0 || m_closed)
        return 0;
    // sox_write counts what it wrote into the handle itself.
    const std::size_t written = sox_write(m_handle, buffer, count);
    if (written < count) {
        m_write_failed = true;
        if (m_handle->sox_errno != 0)
            log_file_error(m_handle);
    }
    return written;
}

int OutputFile::close()
{
    if (m_closed)
        return m_close_result;
    m_closed = true;
    if (m_handle->clips != 0)
        write_log(narrow_message("'{1}' output clipped {2} samples: need to decrease volume", report_name(m_handle),
                                 m_handle->clips));
    // sox_close does not report a failing fclose, so what stdio still buffers is written out
    // here first, where a failure can be seen.
    bool flushed = true;
    if (!(m_handle->handler.flags & SOX_FILE_NOSTDIO) && m_handle->fp && std::fflush(static_cast<FILE*>(m_handle->fp)) != 0) {
        flushed = false;
        m_handle->sox_errno = errno;
        std::snprintf(m_handle->sox_errstr, sizeof m_handle->sox_errstr, "%s", "error writing output file");
        log_file_error(m_handle);
    }
    const int result = sox_close(m_handle);
    if (result != SOX_SUCCESS)
        m_close_result = result;
    else if (!flushed || m_write_failed)
        m_close_result = SOX_EOF;
    return m_close_result;
}
