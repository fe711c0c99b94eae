/*
 * Moves samples through a byte FIFO guarded by one mutex, with one condition variable that wakes
 * blocked pops on each push or stop.
 */
#include "engine/effects/sample_queue.h"

#include <boost/thread/locks.hpp>

SampleQueue::SampleQueue(const std::atomic<bool>& stop) : m_stop(stop) {}

void SampleQueue::push(const sox_sample_t* samples, std::size_t count)
{
    {
        boost::lock_guard<boost::mutex> lock(m_mutex);
        if (!m_stop)
            m_fifo.push(samples, count * sizeof(sox_sample_t));
    }
    m_ready.notify_all();
}

std::size_t SampleQueue::pop(sox_sample_t* destination, std::size_t count)
{
    // Sample counts become byte counts for the FIFO: 256 samples are 1024 bytes.
    const std::size_t bytes = count * sizeof(sox_sample_t);
    boost::unique_lock<boost::mutex> lock(m_mutex);
    m_ready.wait(lock, [&] { return m_fifo.queued() > bytes || m_stop; });
    if (m_stop)
        return 0;
    m_fifo.read(destination, bytes);
    return count;
}
