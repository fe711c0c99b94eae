#pragma once
// Captures one audio endpoint in shared mode: the default microphone, or in loopback what the
// default speakers play. The device's samples arrive as 32-bit integers at its own rate and
// channel count; a capture thread polls them every 50 ms into the own queue when they already
// have the target rate and channels, or else (and always for a microphone) into a Resampler.
// Readers take samples in the target format. The client follows the system when the default
// device changes, as long as the new device has the same format.
//
// Threads: initialize, start, stop, shutdown, read, position_ms and insert_silence come from
// the owner's thread; interrupt from any thread. The capture thread drains packets under
// queue_lock (lock order: queue_lock, then the resampler's input lock) and switches streams
// under clock_lock; the backend's notification threads only set flags and events.

#include "engine/effects/byte_fifo.h"
#include "engine/effects/resampler.h"
#include "platform/audio/audio_api.h"
#include "platform/audio/event.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// The 32-bit signed integer form of a device format, at the same rate and channel count.
audio::WaveFormat int32_pcm_form(const audio::WaveFormat& format);

class DeviceCapture final : public audio::SessionEvents, public audio::NotificationClient {
public:
    DeviceCapture(std::shared_ptr<audio::Device> endpoint, audio::DeviceRole role, audio::DataFlow flow);
    ~DeviceCapture() override;
    DeviceCapture(const DeviceCapture&) = delete;
    DeviceCapture& operator=(const DeviceCapture&) = delete;

    // Opens the stream and the conversion to target_rate stereo; false (after shutdown) on failure.
    bool initialize(double target_rate);
    // Runs the capture thread and the stream; false when either cannot start.
    bool start();
    // Ends the capture thread and stops the stream.
    void stop();
    // Releases the stream and the notifications; may run more than once.
    void shutdown();
    // Ends every waiting and later read with 0; callable from any thread.
    void interrupt();

    // Exactly n bytes of target samples, or 0 once the capture has stopped.
    std::size_t read(void* destination, std::size_t n);
    // Milliseconds the device clock has fallen behind the monotonic clock since the first call.
    std::int64_t position_ms();
    // Queues zero samples worth the time (whole frames).
    void insert_silence(double seconds);
    bool needs_resampler() const { return m_needs_resampler; }
    // The capture ended by an error rather than by stop or interrupt.
    bool failed() const { return m_failed; }

    double target_rate() const { return m_target_rate; }
    unsigned target_channels() const { return m_target_channels; }
    // The capture format (32-bit integers at the device's rate and channels), once loaded.
    std::optional<audio::WaveFormat> mix_format() const { return m_mix_format; }

    void on_session_disconnected(audio::DisconnectReason reason) override;
    void on_default_device_changed(audio::DataFlow flow, audio::DeviceRole role, const std::string& device_id) override;

private:
    void make_silent_render_stream();
    bool load_mix_format();
    bool open_stream();
    bool watch_stream_switch();
    void unwatch_stream_switch();
    bool fail_initialization();
    void capture_loop();
    void run_capture_thread();
    void drain_packets();
    bool switch_stream();
    void mark_stopped(bool failure);
    void stop_resampler();
    void log_failure(const wchar_t* format, audio::Result result);

    std::shared_ptr<audio::Device> m_endpoint;
    std::shared_ptr<audio::AudioClient> m_audio_client;
    std::shared_ptr<audio::AudioClock> m_audio_clock;
    boost::mutex m_clock_lock;
    std::int64_t m_clock_base = 0;   // 100 ns; 0: not yet set
    std::shared_ptr<audio::CaptureClient> m_capture_client;
    std::shared_ptr<audio::AudioClient> m_render_stream;
    std::shared_ptr<audio::RenderClient> m_render_client;
    std::thread m_capture_thread;
    audio::Event m_shutdown_event{audio::Event::Reset::automatic};
    std::optional<audio::WaveFormat> m_mix_format;
    unsigned m_frame_bytes = 0;
    bool m_needs_resampler = false;
    Resampler m_resampler;
    std::mutex m_resampler_reset_lock;   // resets come from the capture thread and from interrupt
    double m_target_rate = 0.0;
    unsigned m_target_channels = 0;
    ByteFifo m_queue;
    boost::mutex m_queue_lock;
    boost::condition_variable m_queue_ready;
    std::atomic<bool> m_stopped{true};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_interrupted{false};
    std::mutex m_start_lock;             // orders start against interrupt
    const bool m_follow_default = true;
    const audio::DeviceRole m_role;
    const audio::DataFlow m_flow;
    audio::Event m_stream_switch_event{audio::Event::Reset::automatic};
    audio::Event m_stream_switch_complete_event{audio::Event::Reset::manual, true};
    std::shared_ptr<audio::SessionControl> m_session_control;
    bool m_session_registered = false;
    std::shared_ptr<audio::DeviceEnumerator> m_enumerator;
    bool m_endpoint_registered = false;
    unsigned m_wait_ms = 50;
    std::atomic<bool> m_in_stream_switch{false};
};
