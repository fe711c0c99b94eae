#pragma once
// One waveform analysis of one media file on a thread of its own.
//
// The UI thread constructs it (which starts the thread), polls progress() and duration() while
// it runs, and reads peaks() once the finished callback has run. stop() and the destructor join
// the thread. The finished callback runs once, on the analysis thread, however the analysis ends.

#include "engine/tasks/waveform_peaks.h"
#include "engine/tasks/worker_thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class LoadSession {
public:
    using FinishedCallback = std::function<void()>;

    // Largest number of waveform points an analysis accepts.
    static constexpr std::uint32_t max_points = 100000;

    LoadSession(FinishedCallback finished, const std::wstring& file_name, double start, double length,
                std::uint32_t points);
    ~LoadSession();
    LoadSession(const LoadSession&) = delete;
    LoadSession& operator=(const LoadSession&) = delete;

    // Asks the analysis to end after the current block (or a read it waits in) and joins its thread.
    void stop();

    double progress() const { return m_progress; }
    double duration() const { return m_duration; }
    // Only while the analysis is not running: the vector grows while it runs.
    const WaveformPeaks& peaks() const { return m_peaks; }

private:
    void run(const std::wstring& file_name, double start, double length, std::uint32_t points);
    void analyse(const std::wstring& file_name, double start, double length, std::uint32_t points);

    std::atomic<bool> m_stop{false};
    FinishedCallback m_finished;
    std::atomic<double> m_progress{0.0};
    std::atomic<double> m_duration{0.0};
    WaveformPeaks m_peaks;
    WorkerThread m_thread;
};
