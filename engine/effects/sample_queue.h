#pragma once
// One direction of the resampler: SoX samples in a byte ring, with its lock and its wake-up.
// Producers never block (a push is dropped whole once ByteFifo::push_limit bytes wait); a pop
// blocks until more samples than it takes are queued, or until the owner's stop flag is set.
// The owner sets the flag while holding mutex() and then calls wake_all().

#include "engine/effects/byte_fifo.h"

#include <sox.h>

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>
#include <cstddef>

class SampleQueue {
public:
    explicit SampleQueue(const std::atomic<bool>& stop);
    SampleQueue(const SampleQueue&) = delete;
    SampleQueue& operator=(const SampleQueue&) = delete;

    // Queues count samples (zeros when samples is null) unless stopped or full; wakes all pops.
    void push(const sox_sample_t* samples, std::size_t count);
    // Waits until more than count samples are queued (exactly count is not enough) or stop is
    // set; then reads count samples and returns count, or reads nothing and returns 0 when stopped.
    std::size_t pop(sox_sample_t* destination, std::size_t count);

    boost::mutex& mutex() { return m_mutex; }
    void wake_all() { m_ready.notify_all(); }
    // Empties the ring; the caller holds mutex().
    void clear() { m_fifo.clear(); }

private:
    const std::atomic<bool>& m_stop;
    ByteFifo m_fifo;
    boost::mutex m_mutex;
    boost::condition_variable m_ready;
};
