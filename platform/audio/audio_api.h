#pragma once
// The capture layer: audio endpoints, shared-mode streams, capture packets, a stream clock and
// device notifications, behind interfaces with two backends (PulseAudio, and a scripted fake for
// tests). Every call answers a Result (result.h); objects are shared and released by their owners.
//
// Threads: every call may come from any thread. Notifications arrive on the backend's own
// threads; once an unregister call has returned, no callback of that listener runs or will run.
// Listeners must not call back into the layer from a notification.

#include "platform/audio/result.h"
#include "platform/audio/wave_format.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace audio {

enum class DataFlow { render, capture };
enum class DeviceRole { console, multimedia, communications };
enum class DisconnectReason { device_removal, server_shutdown, format_changed, session_logoff,
                              session_disconnected, exclusive_mode_override };

inline constexpr std::uint32_t stream_loopback = 0x00020000;    // capture what a render device plays
inline constexpr std::uint32_t stream_no_persist = 0x00080000;  // nothing of the stream is remembered
inline constexpr std::uint32_t buffer_silent = 0x2;             // packet flag: treat the data as zeros

// Endpoint notifications (registered with the enumerator).
class NotificationClient {
public:
    virtual ~NotificationClient() = default;
    virtual void on_default_device_changed(DataFlow flow, DeviceRole role, const std::string& device_id) = 0;
};

// Stream session notifications (registered with a client's session control).
class SessionEvents {
public:
    virtual ~SessionEvents() = default;
    virtual void on_session_disconnected(DisconnectReason reason) = 0;
};

class CaptureClient {
public:
    virtual ~CaptureClient() = default;
    // The next packet: its data (valid until release_buffer), frames and flags. No packet: 0 frames.
    virtual Result get_buffer(const std::uint8_t*& data, std::uint32_t& frames, std::uint32_t& flags) = 0;
    virtual Result release_buffer(std::uint32_t frames) = 0;
    virtual Result next_packet_size(std::uint32_t& frames) = 0;
};

class RenderClient {
public:
    virtual ~RenderClient() = default;
    virtual Result get_buffer(std::uint32_t frames, std::uint8_t*& data) = 0;
    // Hands the frames to the stream; with buffer_silent they are played as zeros.
    virtual Result release_buffer(std::uint32_t frames, std::uint32_t flags) = 0;
};

class AudioClock {
public:
    virtual ~AudioClock() = default;
    // Units per second of the stream position.
    virtual Result frequency(std::uint64_t& units_per_second) = 0;
    // The stream position, and the monotonic time at which it held, in 100-nanosecond units.
    virtual Result position(std::uint64_t& position, std::uint64_t& monotonic_time) = 0;
};

class SessionControl {
public:
    virtual ~SessionControl() = default;
    virtual Result register_notification(SessionEvents* events) = 0;
    virtual Result unregister_notification(SessionEvents* events) = 0;
};

class AudioClient {
public:
    virtual ~AudioClient() = default;
    // The format the device mixes in.
    virtual Result mix_format(WaveFormat& format) = 0;
    // ok when a shared stream can be opened with the format; ok_false with the closest format
    // otherwise; unsupported_format when there is no close match.
    virtual Result is_format_supported(const WaveFormat& format, std::optional<WaveFormat>& closest) = 0;
    // Opens the shared stream (not yet running); the buffer duration is in 100-nanosecond units.
    virtual Result initialize(std::uint32_t stream_flags, std::int64_t buffer_duration, const WaveFormat& format) = 0;
    virtual Result buffer_size(std::uint32_t& frames) = 0;
    virtual Result start() = 0;
    virtual Result stop() = 0;
    virtual Result capture_client(std::shared_ptr<CaptureClient>& client) = 0;
    virtual Result render_client(std::shared_ptr<RenderClient>& client) = 0;
    virtual Result clock(std::shared_ptr<AudioClock>& clock) = 0;
    virtual Result session_control(std::shared_ptr<SessionControl>& control) = 0;
};

class Device {
public:
    virtual ~Device() = default;
    virtual std::string id() const = 0;
    virtual Result activate(std::shared_ptr<AudioClient>& client) = 0;
};

class DeviceEnumerator {
public:
    virtual ~DeviceEnumerator() = default;
    virtual Result default_endpoint(DataFlow flow, DeviceRole role, std::shared_ptr<Device>& device) = 0;
    virtual Result register_notification(NotificationClient* client) = 0;
    virtual Result unregister_notification(NotificationClient* client) = 0;
};

// Connects to the current backend: PulseAudio unless a test installed another one.
Result create_device_enumerator(std::shared_ptr<DeviceEnumerator>& enumerator);

using EnumeratorFactory = std::function<Result(std::shared_ptr<DeviceEnumerator>&)>;
// Replaces the backend (an empty factory restores PulseAudio); returns the previous factory.
EnumeratorFactory set_enumerator_factory(EnumeratorFactory factory);

}  // namespace audio
