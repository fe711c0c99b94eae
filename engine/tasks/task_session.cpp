#include "engine/tasks/task_session.h"

#include "base/log.h"
#include "base/messages.h"
#include "base/text_convert.h"
#include "base/vl_error.h"
#include "engine/effects/effect_instance.h"
#include "engine/effects/effects_chain.h"
#include "engine/ffmpeg/libav_format.h"
#include "engine/tasks/engine_status.h"
#include "engine/io/file_sink.h"
#include "engine/io/file_source.h"
#include "engine/io/temporary_output.h"
#include "engine/io/wav_output_speakers.h"
#include "engine/tasks/input_end.h"
#include "engine/tasks/source_speakers.h"
#include "engine/command/trim_selection.h"
#include "engine/record/recorder_source.h"

#include <span>

namespace {

std::shared_ptr<BaseSource> make_source(const TaskParameters& task)
{
    if (task.files.front().type == "win7rec")
        return std::make_shared<RecorderSource>();
    return std::make_shared<SingleFileSource>(task);
}

}  // namespace

TaskSession::TaskSession(FinishedCallback finished, std::shared_ptr<const TaskParameters> parameters)
    : m_finished(std::move(finished)), m_parameters(std::move(parameters))
{
    m_thread.start([this] { run(); });
}

TaskSession::~TaskSession()
{
    stop();
}

void TaskSession::stop()
{
    // Whatever the interrupted task reports on its way out (an interrupted read, say) does not
    // replace the status text it had when it was stopped.
    const std::wstring status = get_status_text();
    {
        const std::lock_guard lock(m_control_lock);
        m_stop = true;
    }
    m_flow_wait.notify_all();
    {
        const std::lock_guard lock(m_source_lock);
        if (m_source)
            m_source->interrupt();
    }
    {
        const std::lock_guard lock(m_sink_lock);
        if (m_sink)
            m_sink->interrupt();
    }
    m_thread.join_interrupting();
    set_status_text(status);
}

void TaskSession::pause()
{
    const std::lock_guard lock(m_sink_lock);
    m_paused = true;
    if (m_sink)
        m_sink->enabled = false;
}

void TaskSession::resume()
{
    const std::lock_guard lock(m_sink_lock);
    m_paused = false;
    if (m_sink)
        m_sink->enabled = true;
}

void TaskSession::sleep()
{
    const std::lock_guard lock(m_control_lock);
    m_sleeping = true;
}

void TaskSession::wakeup()
{
    {
        const std::lock_guard lock(m_control_lock);
        m_sleeping = false;
    }
    m_flow_wait.notify_all();
}

void TaskSession::adjust(double seconds)
{
    {
        const std::lock_guard lock(m_control_lock);
        m_pending_seek = seconds;
    }
    m_flow_wait.notify_all();
}

double TaskSession::position()
{
    const std::lock_guard lock(m_source_lock);
    if (m_source)
        m_position = m_source->position();
    return m_position;
}

double TaskSession::seconds_written()
{
    const std::lock_guard lock(m_sink_lock);
    if (m_sink) {
        const double rate = m_sink->opened_rate;
        m_seconds_written = rate == 0.0 ? 0.0 : static_cast<double>(m_sink->frames_written) / rate;
    }
    return m_seconds_written;
}

void TaskSession::run()
{
    // A failure caused by the stop (an interrupted read, say) leaves the status text as it was.
    try {
        execute_task();
    } catch (const vl_error& error) {
        cleanup();
        log_error(error);
        if (!m_stop)
            set_status_text(error.message());
    } catch (const std::exception& error) {
        cleanup();
        write_log(narrow_to_wide(error.what()));
        if (!m_stop)
            set_status_text(narrow_to_wide(error.what()));
    } catch (...) {
        cleanup();
        write_log(L"TaskSession::unknown error.");
        if (!m_stop)
            set_status_text(L"TaskSession::unknown error.");
    }
    if (m_finished)
        m_finished();
}

void TaskSession::execute_task()
{
    set_status_text(L"success");
    const TaskParameters& task = *m_parameters;
    // An edit writes through a temporary file that replaces the output only on success.
    std::unique_ptr<TemporaryOutput> temporary;
    if (task.mode == 0 && TemporaryOutput::suits(task.files.back()))
        temporary = std::make_unique<TemporaryOutput>(task.files.back());
    // Opening the input may wait (a FIFO): not under the lock that stop() takes.
    std::shared_ptr<BaseSource> source = make_source(task);
    {
        const std::lock_guard lock(m_source_lock);
        m_source = std::move(source);
    }
    {
        const std::lock_guard lock(m_sink_lock);
        m_sink = std::make_shared<FileSink>(task);
        m_sink->enabled = !m_paused;  // a "pause" sent before the sink existed still holds
        if (m_stop)
            m_sink->interrupt();      // and so does a stop
        if (temporary) {
            m_sink->param.name = temporary->path();
            if (m_sink->param.type.empty())
                m_sink->param.type = temporary->type();
        }
    }
    create_user_effects();
    set_source_channels();
    const std::span<sox_effect_t*> effects(m_user_effects, task.user_effect_count);
    fill_output_encoding(m_sink->param, *m_source);
    const SpeakerLayout speakers = source_speakers(*m_source);
    fill_output_signal(m_sink->param, *m_source, task, effects, speakers);

    // The output gets the input's comments.
    sox_delete_comments(&m_sink->param.oob.comments);
    m_sink->param.oob = *m_source->oob();
    m_sink->param.oob.comments = sox_copy_comments(m_source->oob()->comments);

    m_sink->open();
    // An output its format could not hold is refused before any sample is written.
    if (const auto frames = expected_frames(task, m_source->signal()->rate, m_source->length()))
        m_sink->check_room(*frames, m_source->signal()->rate);
    m_chain = sox_create_effects_chain(m_source->encoding(), &m_sink->param.encoding);
    fill_effect_chain(m_chain, *m_source, *m_sink, effects, speakers);
    optimize_trim(m_chain, *m_source);
    sox_flow_effects(m_chain, flow_callback, this);
    seconds_written();
    position();
    finish_output(temporary.get());
}

void TaskSession::finish_output(TemporaryOutput* temporary)
{
    // The output is whole only when the input was read without error, unchanged and to the end
    // the task expected of it, something was written and the output closed cleanly; otherwise the
    // task fails and an existing output stays as it was.
    const bool edit = m_parameters->mode == 0;
    const bool read_failed = m_source->read_failed();
    const InputFault input = edit ? input_fault() : InputFault::none;
    const bool nothing_written = edit && m_sink->frames_written == 0;
    const int close_result = m_sink->close();
    const bool names_speakers = m_sink->names_wav_speakers();
    const std::uint64_t speaker_mask = m_sink->speaker_mask;
    cleanup();
    if (m_stop)
        return;
    // A file changed under the reader explains whatever else its reading met.
    if (input == InputFault::changed)
        VL_THROW(catalog_message(L"The input file changed while it was read."));
    if (read_failed)
        VL_THROW(catalog_message(L"Failed in reading the input file."));
    if (close_result != SOX_SUCCESS)
        VL_THROW(catalog_message(L"Failed in writing the output file."));
    if (input == InputFault::ended_early)
        VL_THROW(catalog_message(L"The input file ended sooner than expected."));
    if (nothing_written)
        VL_THROW(catalog_message(L"Nothing was written to the output file."));
    // The header of a file written elsewhere (a pipe, standard output) cannot be rewritten.
    if (temporary && names_speakers && !write_wav_speaker_mask(temporary->path(), speaker_mask))
        VL_THROW(catalog_message(L"Failed in writing the output file."));
    // A stop comes either before the output is replaced, which keeps the old one, or once it
    // has been replaced, which finds the task complete.
    const std::lock_guard lock(m_control_lock);
    if (m_stop)
        return;
    if (temporary)
        temporary->commit();
    m_complete = true;
}

InputFault TaskSession::input_fault()
{
    const auto* file = dynamic_cast<const SingleFileSource*>(m_source.get());
    if (!file)
        return InputFault::none;
    const double rate = m_source->signal()->rate;
    // FFmpeg's inputs pad the audio up to their announced length once decoding has met its end.
    const bool reached_end = m_source->is_eof() || libav_data_ended(file->input->handle());
    const InputEnd end{file->frame_position(), file->announced_frames(), file->input->length_estimated(),
                       reached_end, file->input->change_since_open()};
    return ::input_fault(end, selection_end(*m_parameters, rate), rate);
}

void TaskSession::create_user_effects()
{
    for (std::uint32_t i = 0; i < m_parameters->user_effect_count; ++i) {
        const UserEffect& effect = m_parameters->user_effects[i];
        m_user_effects[i] = create_effect(effect.name, effect.argc, effect.argv);
    }
}

void TaskSession::set_source_channels()
{
    unsigned channels = 1;
    for (std::uint32_t i = 0; i < m_parameters->user_effect_count; ++i) {
        if (m_user_effects[i] && m_user_effects[i]->in_signal.channels != 0) {
            channels = m_user_effects[i]->in_signal.channels;
            break;
        }
    }
    m_source->set_channels(channels);
}

int TaskSession::flow_callback(sox_bool all_done, void* client_data)
{
    auto& session = *static_cast<TaskSession*>(client_data);
    std::unique_lock lock(session.m_control_lock);
    for (;;) {
        if (session.m_pending_seek >= 0.0) {
            session.m_source->seek_seconds(session.m_pending_seek);
            session.m_pending_seek = -1.0;
        }
        if (!session.m_sleeping || session.m_stop)
            break;
        session.m_flow_wait.wait(lock);
    }
    return all_done || session.m_stop ? SOX_EOF : SOX_SUCCESS;
}

void TaskSession::cleanup()
{
    try {
        if (m_chain) {
            sox_delete_effects_chain(m_chain);
            m_chain = nullptr;
        }
        for (sox_effect_t*& effect : m_user_effects) {
            if (effect)
                release_effect(effect);
            effect = nullptr;
        }
        {
            const std::lock_guard lock(m_source_lock);
            m_source.reset();
        }
        const std::lock_guard lock(m_sink_lock);
        m_sink.reset();
    } catch (...) {
        write_log(L"Something wrong within TaskSession::cleanup()");
    }
}
