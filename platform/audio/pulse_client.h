#pragma once
// A shared-mode stream on one PulseAudio device. Capture streams record a source, or with
// stream_loopback the monitor of a sink; render streams play into a sink. One object serves
// the stream and every service of it (capture, render, clock, session).
//
// Capture packets are the stream's own fragments, looked at in place and dropped on release:
// the server keeps what has not been taken yet, whatever the size of its chunks (an idle sink
// renders seconds ahead). A stream that fails while the server is still there tells the session
// listeners of a device removal; afterwards every call answers device_invalidated, or
// service_not_running once the server has gone.

#include "platform/audio/audio_api.h"
#include "platform/audio/pulse_connection.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace audio {

class PulseClient final : public AudioClient,
                          public CaptureClient,
                          public RenderClient,
                          public AudioClock,
                          public SessionControl,
                          public std::enable_shared_from_this<PulseClient> {
public:
    PulseClient(std::shared_ptr<PulseConnection> connection, DataFlow flow, std::string device_name);
    ~PulseClient() override;

    Result mix_format(WaveFormat& format) override;
    Result is_format_supported(const WaveFormat& format, std::optional<WaveFormat>& closest) override;
    Result initialize(std::uint32_t stream_flags, std::int64_t buffer_duration, const WaveFormat& format) override;
    Result buffer_size(std::uint32_t& frames) override;
    Result start() override;
    Result stop() override;
    Result capture_client(std::shared_ptr<CaptureClient>& client) override;
    Result render_client(std::shared_ptr<RenderClient>& client) override;
    Result clock(std::shared_ptr<AudioClock>& clock) override;
    Result session_control(std::shared_ptr<SessionControl>& control) override;

    Result get_buffer(const std::uint8_t*& data, std::uint32_t& frames, std::uint32_t& flags) override;
    Result release_buffer(std::uint32_t frames) override;
    Result next_packet_size(std::uint32_t& frames) override;

    Result get_buffer(std::uint32_t frames, std::uint8_t*& data) override;
    Result release_buffer(std::uint32_t frames, std::uint32_t flags) override;

    Result frequency(std::uint64_t& units_per_second) override;
    Result position(std::uint64_t& position, std::uint64_t& monotonic_time) override;

    Result register_notification(SessionEvents* events) override;
    Result unregister_notification(SessionEvents* events) override;

private:
    struct DeviceInfo {
        pa_sample_spec spec{};
        std::string monitor_source;
    };
    Result query_device(DeviceInfo& info);   // the loop lock is held
    Result stream_state() const;             // ok, or why the stream cannot be used
    Result cork(bool paused);
    static void on_stream_state(pa_stream* stream, void* self);

    const std::shared_ptr<PulseConnection> m_connection;
    const DataFlow m_flow;
    const std::string m_device_name;

    pa_stream* m_stream = nullptr;           // under the loop lock
    bool m_records = false;
    std::uint32_t m_frame_bytes = 0;
    std::uint32_t m_buffer_frames = 0;
    std::atomic<Result> m_failure{ok};       // set once the stream failed
    bool m_packet_held = false;              // get_buffer handed out a packet not yet released, under the loop lock
    std::vector<std::uint8_t> m_capture_buffer;   // that packet's bytes
    std::vector<std::uint8_t> m_render_buffer;

    std::mutex m_listener_lock;
    std::vector<SessionEvents*> m_listeners;
};

}  // namespace audio
