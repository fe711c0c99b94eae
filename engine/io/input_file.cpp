#include "engine/io/input_file.h"

#include "base/log.h"
#include "base/messages.h"
#include "base/vl_error.h"
#include "engine/command/library_file_name.h"
#include "engine/io/format_table.h"
#include "engine/io/sox_file_log.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

InputFile::InputFile(const FileParameter& param)
    : m_volume(param.volume),
      m_effective_volume(param.volume == HUGE_VAL ? 1.0 : param.volume),
      m_name(param.name),
      m_type(param.type),
      m_signal_override(param.signal),
      m_encoding_override(param.encoding)
{
    m_handle = open_handle(nullptr);
    if (!m_handle)
        VL_THROW(catalog_message(L"Can not open {1}.", narrow_to_wide(m_name)));
    m_signal = m_handle->signal;
    m_encoding = m_handle->encoding;
    m_oob = m_handle->oob;
    m_oob.comments = sox_copy_comments(m_handle->oob.comments);
    m_change = FileChange(read_descriptor(m_handle));
}

InputFile::~InputFile()
{
    const std::string name = report_name(m_handle);
    log_clips(name, "input", m_earlier_clips + m_handle->clips);
    log_clips(name, "balancing", m_volume_clips);
    sox_close(m_handle);
    sox_delete_comments(&m_oob.comments);
}

sox_format_t* InputFile::open_handle(const InputFacts* known)
{
    const OpenedInput opened = open_input(library_file_name(m_name, m_type).c_str(), &m_signal_override,
                                          &m_encoding_override, m_type.empty() ? nullptr : m_type.c_str(), known);
    if (opened.handle) {
        // A later error number belongs to this file.
        errno = 0;
        opened.handle->sox_errno = 0;
        m_facts = opened.facts;
    }
    return opened.handle;
}

std::size_t InputFile::read(sox_sample_t* buffer, std::size_t count)
{
    m_fresh = false;
    const std::size_t n = sox_read(m_handle, buffer, count);
    if (m_effective_volume != 1.0)
        apply_volume(buffer, n);
    if (n == 0 && m_handle->sox_errno != 0) {
        m_read_failed = true;
        log_file_error(m_handle);
    }
    return n;
}

void InputFile::apply_volume(sox_sample_t* buffer, std::size_t count)
{
    constexpr sox_sample_t lowest = std::numeric_limits<sox_sample_t>::min();
    constexpr sox_sample_t highest = std::numeric_limits<sox_sample_t>::max();
    for (std::size_t i = 0; i < count; ++i) {
        const double d = buffer[i] * m_effective_volume;   // rounded half away from zero
        if (d < 0) {
            if (d <= lowest - 0.5) {
                buffer[i] = lowest;
                ++m_volume_clips;
            } else {
                buffer[i] = static_cast<sox_sample_t>(d - 0.5);
            }
        } else if (d < highest + 0.5) {
            buffer[i] = static_cast<sox_sample_t>(d + 0.5);
        } else {   // also a NaN product, which has no sound value
            buffer[i] = highest;
            ++m_volume_clips;
        }
    }
}

bool InputFile::length_estimated() const
{
    return handled_as_mp3(m_handle);
}

bool InputFile::can_seek() const
{
    return m_handle->seekable && m_handle->handler.seek;
}

bool InputFile::seek(std::uint64_t offset)
{
    if (!can_seek())
        return false;
    // Some handlers get a second seek, or a seek after reading, wrong: WAV still counts down
    // from what was left before, Ogg Vorbis first returns what it had buffered. A handle that
    // has been used is therefore replaced by a fresh one, which seeks right.
    sox_format_t* target = m_fresh ? m_handle : open_handle(&m_facts);
    if (!target)
        return false;
    if (target->signal.channels == 0)
        target->signal.channels = m_signal.channels;
    const bool moved = sox_seek(target, offset, SOX_SEEK_SET) == SOX_SUCCESS;
    target->sox_errno = 0;   // a refused seek is no read error
    m_fresh = false;
    if (!moved) {
        if (target != m_handle)
            sox_close(target);
        return false;
    }
    // sox_read caps every read at the announced length minus this count.
    target->olength = offset;
    if (target != m_handle) {
        m_earlier_clips += m_handle->clips;
        sox_close(m_handle);
        m_handle = target;
        m_change.follow(read_descriptor(m_handle));
    }
    return true;
}

void InputFile::set_channels(unsigned channels)
{
    if (m_handle->signal.channels == 0)
        m_handle->signal.channels = channels;
    if (m_signal.channels == 0)
        m_signal.channels = channels;
}
