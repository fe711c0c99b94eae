#pragma once
// A scripted capture backend for tests. While it exists it replaces PulseAudio as the backend
// of create_device_enumerator.
//
// Endpoints are named by id, each with a mix format, a queue of scripted packets (handed out
// only while a stream on the endpoint runs) and a clock whose rate may differ from real time.
// Time is the backend's own: it moves only by advance_time. Any call kind can be made to fail,
// on one endpoint or on all. Default-device changes and session disconnections are delivered
// from a thread of their own, as a sound server would; the call returns once they were made.

#include "platform/audio/audio_api.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace audio {

enum class FakeCall {
    create_enumerator, default_endpoint, register_endpoint_notification, unregister_endpoint_notification,
    activate, mix_format, is_format_supported, initialize, buffer_size, start, stop,
    capture_client, render_client, clock, session_control,
    get_buffer, release_buffer, next_packet_size, render_get_buffer, render_release_buffer,
    frequency, position, register_session_notification, unregister_session_notification,
};

class FakeAudioBackend {
public:
    FakeAudioBackend();
    ~FakeAudioBackend();
    FakeAudioBackend(const FakeAudioBackend&) = delete;
    FakeAudioBackend& operator=(const FakeAudioBackend&) = delete;

    // Adds an endpoint; the first one of a flow becomes its default.
    void add_endpoint(DataFlow flow, const std::string& id, const WaveFormat& mix);
    // Replaces the default endpoint of the flow without telling anyone.
    void set_default(DataFlow flow, const std::string& id);
    // Replaces the default endpoint and tells every registered client, for the role given.
    void change_default(DataFlow flow, DeviceRole role, const std::string& id);
    // Tells the session listeners of every stream on the endpoint.
    void disconnect_session(const std::string& id, DisconnectReason reason);

    // Queues one packet of interleaved samples in the stream's format (4 bytes a sample).
    void queue_packet(const std::string& id, const std::vector<std::int32_t>& samples, bool silent = false);
    // Samples of packets queued but not yet taken.
    std::size_t queued_samples(const std::string& id) const;

    // Every later call of the kind fails with the result (on that endpoint only, when given).
    void fail(FakeCall call, Result result, const std::string& id = {});
    void clear_failures();

    // The endpoint's clock runs at this multiple of real time (1.0 at first).
    void set_clock_rate(const std::string& id, double rate);
    void advance_time(std::chrono::milliseconds elapsed);

    // Listeners registered now (endpoint notifications plus session notifications).
    std::size_t listeners() const;
    // Streams running on the endpoint.
    int running_streams(const std::string& id) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
    EnumeratorFactory m_previous;
};

}  // namespace audio
