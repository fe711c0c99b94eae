#pragma once
// One "play", "edit" or "record" task on a thread of its own.
//
// Threads and locks: the UI thread calls every public operation; the task thread runs the chain,
// the flow callback and every effect. Three locks, never held together: the control lock (pending
// seek, sleeping flag, the flow's wait), the source lock (source and cached position) and the sink
// lock (sink, pause/resume, cached seconds written). The finished callback runs once, on the task
// thread, however the task ends; stop() returns only after it has run.

#include "engine/command/options.h"
#include "engine/tasks/input_end.h"
#include "engine/tasks/worker_thread.h"

#include <sox.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class BaseSource;
class FileSink;

class TaskSession {
public:
    using FinishedCallback = std::function<void()>;

    TaskSession(FinishedCallback finished, std::shared_ptr<const TaskParameters> parameters);
    ~TaskSession();
    TaskSession(const TaskSession&) = delete;
    TaskSession& operator=(const TaskSession&) = delete;

    // Ends the flow at its next step (also a source blocked in a read, an output blocked in a
    // write) and joins the thread.
    void stop();
    void pause();
    void resume();
    void sleep();
    void wakeup();
    // A pending seek of the input, in seconds; made by the task thread at the next step.
    void adjust(double seconds);

    double position();
    double seconds_written();
    // Whether stop() ended the task before it was complete.
    bool stopped() const { return m_stop && !m_complete; }

private:
    void run();
    void execute_task();
    void finish_output(class TemporaryOutput* temporary);
    // What went wrong with the file input of an edit (input_end.h): its file changed while it was
    // read, or it reached its end before the selection's or its own.
    InputFault input_fault();
    void create_user_effects();
    void set_source_channels();
    void cleanup();
    static int flow_callback(sox_bool all_done, void* client_data);

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_complete{false};   // the output was finished (and an edit's replaced)
    bool m_sleeping = false;
    std::condition_variable m_flow_wait;
    std::mutex m_control_lock;
    std::mutex m_source_lock;
    std::mutex m_sink_lock;
    FinishedCallback m_finished;
    bool m_paused = false;
    double m_seconds_written = 0.0;
    double m_position = 0.0;
    double m_pending_seek = -1.0;
    sox_effect_t* m_user_effects[TaskParameters::max_effects] = {};
    sox_effects_chain_t* m_chain = nullptr;
    std::shared_ptr<const TaskParameters> m_parameters;
    std::shared_ptr<BaseSource> m_source;
    std::shared_ptr<FileSink> m_sink;
    WorkerThread m_thread;
};
