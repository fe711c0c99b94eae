/*
 * Serves one stream on a named PulseAudio source or sink through the audio client, capture,
 * render, clock and session interfaces, handing out itself for each through shared_from_this.
 * initialize must come first. It checks the format and looks the device up. It then opens a record
 * stream (capture, or loopback on a sink's monitor) or a playback stream and waits until the
 * server reports it ready. Calls that touch the stream hold the connection's loop lock.
 * on_stream_state runs on the loop thread, wakes waiting callers and records the first failure in
 * m_failure, which later calls return through stream_state.
 */
#include "platform/audio/pulse_client.h"

#include <algorithm>
#include <chrono>

namespace audio {

namespace {

constexpr std::uint64_t microseconds_per_second = 1000000;

// Maps the server's sample spec to a WaveFormat; both byte orders map alike, and any format not
// listed falls to 8-bit pcm.
WaveFormat format_of(const pa_sample_spec& spec)
{
    switch (spec.format) {
    case PA_SAMPLE_FLOAT32LE:
    case PA_SAMPLE_FLOAT32BE:
        return make_format(SampleKind::ieee_float, spec.rate, spec.channels, 32);
    case PA_SAMPLE_S16LE:
    case PA_SAMPLE_S16BE:
        return make_format(SampleKind::pcm, spec.rate, spec.channels, 16);
    case PA_SAMPLE_S24LE:
    case PA_SAMPLE_S24BE:
        return make_format(SampleKind::pcm, spec.rate, spec.channels, 24);
    case PA_SAMPLE_S24_32LE:
    case PA_SAMPLE_S24_32BE: {
        // 24-bit samples padded to 32 bits keep a 32-bit container with 24 valid bits.
        WaveFormat format = make_format(SampleKind::pcm, spec.rate, spec.channels, 32);
        format.valid_bits_per_sample = 24;
        return format;
    }
    case PA_SAMPLE_S32LE:
    case PA_SAMPLE_S32BE:
        return make_format(SampleKind::pcm, spec.rate, spec.channels, 32);
    default:
        return make_format(SampleKind::pcm, spec.rate, spec.channels, 8);
    }
}

// The server's sample format for a stream format it can be opened with, or PA_SAMPLE_INVALID.
pa_sample_format_t sample_format_for(const WaveFormat& format)
{
    // Only little-endian forms are opened. A 32-bit pcm format needs all 32 bits valid, so the
    // 24-in-32 format that format_of can report is refused here.
    if (format.kind == SampleKind::ieee_float && format.bits_per_sample == 32)
        return PA_SAMPLE_FLOAT32LE;
    if (format.kind == SampleKind::pcm && format.bits_per_sample == 32 && format.valid_bits_per_sample == 32)
        return PA_SAMPLE_S32LE;
    if (format.kind == SampleKind::pcm && format.bits_per_sample == 16 && format.valid_bits_per_sample == 16)
        return PA_SAMPLE_S16LE;
    return PA_SAMPLE_INVALID;
}

// Example: 16-bit stereo at 48000 Hz needs block_align 4 and bytes_per_second 192000.
bool consistent(const WaveFormat& format)
{
    return format.channels > 0 && format.block_align == format.bits_per_sample / 8 * format.channels &&
           format.bytes_per_second == format.block_align * format.rate;
}

// Steady-clock time in 100 ns units, so one second is 10,000,000.
std::uint64_t monotonic_100ns()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100);
}

}  // namespace

PulseClient::PulseClient(std::shared_ptr<PulseConnection> connection, DataFlow flow, std::string device_name)
    : m_connection(std::move(connection)), m_flow(flow), m_device_name(std::move(device_name))
{
}

PulseClient::~PulseClient()
{
    // The state callback is cleared before disconnecting, so the terminated state this causes does
    // not reach on_stream_state for an object being destroyed or notify listeners.
    PulseConnection::Lock lock(*m_connection);
    if (m_stream) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }
}

// The caller must hold the loop lock. The server's reply fills info through the callback; an
// unknown name leaves found false and gives device_invalidated, and an unfinished operation gives
// the connection's lost result.
Result PulseClient::query_device(DeviceInfo& info)
{
    struct Query {
        DeviceInfo* info;
        bool found = false;
    } query{&info};
    pa_operation* operation;
    if (m_flow == DataFlow::capture) {
        auto on_source = [](pa_context*, const pa_source_info* source, int, void* data) {
            auto* query = static_cast<Query*>(data);
            if (source) {
                query->info->spec = source->sample_spec;
                query->found = true;
            }
        };
        operation =
            pa_context_get_source_info_by_name(m_connection->context(), m_device_name.c_str(), on_source, &query);
    } else {
        auto on_sink = [](pa_context*, const pa_sink_info* sink, int, void* data) {
            auto* query = static_cast<Query*>(data);
            if (sink) {
                query->info->spec = sink->sample_spec;
                // A sink's monitor source is kept for loopback recording; a null name becomes
                // empty.
                query->info->monitor_source = sink->monitor_source_name ? sink->monitor_source_name : "";
                query->found = true;
            }
        };
        operation = pa_context_get_sink_info_by_name(m_connection->context(), m_device_name.c_str(), on_sink, &query);
    }
    if (!m_connection->finish(operation))
        return m_connection->lost_result();
    return query.found ? ok : device_invalidated;
}

Result PulseClient::mix_format(WaveFormat& format)
{
    PulseConnection::Lock lock(*m_connection);
    DeviceInfo info;
    const Result result = query_device(info);
    if (succeeded(result))
        format = format_of(info.spec);
    return result;
}

Result PulseClient::is_format_supported(const WaveFormat& format, std::optional<WaveFormat>& closest)
{
    // mix_format takes the lock itself, so none is held here. Example: 44100 Hz stereo float on a
    // 48000 Hz stereo device gives ok_false with closest set to the device's format.
    closest.reset();
    WaveFormat mix;
    if (const Result result = mix_format(mix); failed(result))
        return result;
    if (sample_format_for(format) == PA_SAMPLE_INVALID || !consistent(format))
        return unsupported_format;
    if (format.rate != mix.rate || format.channels != mix.channels) {
        closest = mix;
        return ok_false;
    }
    return ok;
}

Result PulseClient::initialize(std::uint32_t stream_flags, std::int64_t buffer_duration, const WaveFormat& format)
{
    // The format is validated before the lock is taken; an unsupported format yields
    // PA_SAMPLE_INVALID, which pa_sample_spec_valid rejects.
    const pa_sample_spec spec{sample_format_for(format), format.rate, static_cast<std::uint8_t>(format.channels)};
    if (!consistent(format) || !pa_sample_spec_valid(&spec))
        return unsupported_format;
    PulseConnection::Lock lock(*m_connection);
    if (m_stream)
        return already_initialized;
    DeviceInfo info;
    if (const Result result = query_device(info); failed(result))
        return result;
    // A render endpoint opened with the loopback flag records too, from the sink's monitor source.
    m_records = m_flow == DataFlow::capture || (stream_flags & stream_loopback);
    m_frame_bytes = format.block_align;
    // buffer_duration is in 100 ns units, and negatives count as 0. Example at 48000 Hz: 200000
    // (20 ms) gives 960 frames; anything below 10 ms is raised to 480.
    const auto duration = static_cast<std::uint64_t>(std::max<std::int64_t>(buffer_duration, 0));
    const std::uint64_t duration_frames = duration * format.rate / 10000000;
    m_buffer_frames = static_cast<std::uint32_t>(std::max<std::uint64_t>(duration_frames, format.rate / 100));

    pa_channel_map map;
    pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
    m_stream = pa_stream_new(m_connection->context(), m_records ? "capture" : "silence", &spec, &map);
    if (!m_stream)
        return m_connection->lost_result();
    pa_stream_set_state_callback(m_stream, &PulseClient::on_stream_state, this);
    // The stream stays on its device: when the device goes, the stream fails and the owner
    // hears of it as a device removal.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY |
                                                      PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING |
                                                      PA_STREAM_DONT_MOVE);
    pa_buffer_attr attributes;
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    int connected;
    if (m_records) {
        attributes.tlength = static_cast<std::uint32_t>(-1);
        // Record fragments of 10 ms; for 48000 Hz stereo float that is 3840 bytes.
        attributes.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(10000, &spec));
        const std::string& source = m_flow == DataFlow::capture ? m_device_name : info.monitor_source;
        connected = pa_stream_connect_record(m_stream, source.c_str(), &attributes, flags);
    } else {
        // Playback targets exactly the buffer length the caller asked for.
        attributes.tlength = m_buffer_frames * m_frame_bytes;
        attributes.fragsize = static_cast<std::uint32_t>(-1);
        connected = pa_stream_connect_playback(m_stream, m_device_name.c_str(), &attributes, flags, nullptr, nullptr);
    }
    if (connected < 0)
        return m_connection->lost_result();
    // on_stream_state wakes this wait on each state change; a failed or terminated stream ends it
    // with the connection's lost result.
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        if (state == PA_STREAM_READY)
            return ok;
        if (!PA_STREAM_IS_GOOD(state))
            return m_connection->lost_result();
        m_connection->wait();
    }
}

// Gives not_initialized before initialize, then ok or the first failure the loop thread recorded.
Result PulseClient::stream_state() const
{
    if (!m_stream)
        return not_initialized;
    return m_failure;
}

Result PulseClient::buffer_size(std::uint32_t& frames)
{
    PulseConnection::Lock lock(*m_connection);
    if (!m_stream)
        return not_initialized;
    frames = m_buffer_frames;
    return ok;
}

Result PulseClient::cork(bool paused)
{
    PulseConnection::Lock lock(*m_connection);
    if (const Result result = stream_state(); result != ok)
        return result;
    // The stream can fail while the cork operation is awaited, so m_failure is read again
    // afterwards.
    if (!m_connection->finish(pa_stream_cork(m_stream, paused ? 1 : 0, nullptr, nullptr)))
        return m_connection->lost_result();
    return m_failure;
}

Result PulseClient::start()
{
    return cork(false);
}

Result PulseClient::stop()
{
    return cork(true);
}

Result PulseClient::capture_client(std::shared_ptr<CaptureClient>& client)
{
    PulseConnection::Lock lock(*m_connection);
    if (!m_stream)
        return not_initialized;
    if (!m_records)
        return wrong_endpoint_type;
    // All four interfaces are this same object, which must already be owned by a shared_ptr for
    // shared_from_this to work.
    client = shared_from_this();
    return ok;
}

Result PulseClient::render_client(std::shared_ptr<RenderClient>& client)
{
    PulseConnection::Lock lock(*m_connection);
    if (!m_stream)
        return not_initialized;
    if (m_records)
        return wrong_endpoint_type;
    client = shared_from_this();
    return ok;
}

Result PulseClient::clock(std::shared_ptr<AudioClock>& clock)
{
    PulseConnection::Lock lock(*m_connection);
    if (!m_stream)
        return not_initialized;
    clock = shared_from_this();
    return ok;
}

Result PulseClient::session_control(std::shared_ptr<SessionControl>& control)
{
    // Takes no lock and needs no stream, so listeners can be added before initialize.
    control = shared_from_this();
    return ok;
}

Result PulseClient::get_buffer(const std::uint8_t*& data, std::uint32_t& frames, std::uint32_t& flags)
{
    data = nullptr;
    frames = 0;
    flags = 0;
    PulseConnection::Lock lock(*m_connection);
    if (const Result result = stream_state(); result != ok)
        return result;
    // Only one packet is out at a time: while one is held, or nothing is readable, the call
    // succeeds with 0 frames.
    if (m_packet_held || pa_stream_readable_size(m_stream) == 0)
        return ok;
    const void* bytes = nullptr;
    std::size_t size = 0;
    if (pa_stream_peek(m_stream, &bytes, &size) < 0)
        return m_connection->lost_result();
    // An empty peek must not be followed by a drop.
    if (size == 0)
        return ok;
    // The fragment is copied out and dropped at once. A peeked fragment keeps a block of the
    // server's shared memory acquired; when the server dies, the loop thread tears the connection
    // down under the loop lock and waits for every such block to be let go, so holding one until
    // release_buffer (which needs that lock) would hang both threads. A hole is a silent packet.
    if (const auto* first = static_cast<const std::uint8_t*>(bytes))
        m_capture_buffer.assign(first, first + size);
    else
        m_capture_buffer.assign(size, 0);
    if (pa_stream_drop(m_stream) < 0)
        return m_connection->lost_result();
    m_packet_held = true;
    data = m_capture_buffer.data();
    // Example: 3840 bytes of 8-byte stereo float frames give 480 frames.
    frames = static_cast<std::uint32_t>(size / m_frame_bytes);
    flags = bytes ? 0 : buffer_silent;
    return ok;
}

// The frame count is ignored: the whole copied packet counts as taken.
Result PulseClient::release_buffer(std::uint32_t)
{
    PulseConnection::Lock lock(*m_connection);
    if (!m_stream)
        return not_initialized;
    m_packet_held = false;
    return stream_state();
}

Result PulseClient::next_packet_size(std::uint32_t& frames)
{
    frames = 0;
    PulseConnection::Lock lock(*m_connection);
    if (const Result result = stream_state(); result != ok)
        return result;
    const std::size_t readable = pa_stream_readable_size(m_stream);
    // The library reports an error as (size_t)-1.
    if (readable == static_cast<std::size_t>(-1))
        return m_connection->lost_result();
    frames = static_cast<std::uint32_t>(readable / m_frame_bytes);
    return ok;
}

// Takes no lock: it only sizes a zero-filled scratch buffer of frames times frame bytes.
Result PulseClient::get_buffer(std::uint32_t frames, std::uint8_t*& data)
{
    if (const Result result = stream_state(); result != ok)
        return result;
    m_render_buffer.assign(std::size_t{frames} * m_frame_bytes, 0);
    data = m_render_buffer.data();
    return ok;
}

Result PulseClient::release_buffer(std::uint32_t frames, std::uint32_t flags)
{
    // The byte count is clamped to the scratch buffer, and the silent flag zeros those bytes
    // before they are written at the stream's current position.
    const std::size_t bytes = std::min(std::size_t{frames} * m_frame_bytes, m_render_buffer.size());
    if (flags & buffer_silent)
        std::fill_n(m_render_buffer.begin(), bytes, 0);
    PulseConnection::Lock lock(*m_connection);
    if (const Result result = stream_state(); result != ok)
        return result;
    if (pa_stream_write(m_stream, m_render_buffer.data(), bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
        return m_connection->lost_result();
    return ok;
}

Result PulseClient::frequency(std::uint64_t& units_per_second)
{
    // pa_stream_get_time reports microseconds, so positions count in these units.
    units_per_second = microseconds_per_second;
    return stream_state();
}

Result PulseClient::position(std::uint64_t& position, std::uint64_t& monotonic_time)
{
    PulseConnection::Lock lock(*m_connection);
    if (const Result result = stream_state(); result != ok)
        return result;
    pa_usec_t time = 0;
    const int answer = pa_stream_get_time(m_stream, &time);
    // PA_ERR_NODATA means no timing information yet; it is reported as position 0 rather than as a
    // failure.
    if (answer < 0 && answer != -PA_ERR_NODATA)
        return m_connection->lost_result();
    position = answer < 0 ? 0 : time;
    monotonic_time = monotonic_100ns();
    return ok;
}

// m_listener_lock is separate from the loop lock because on_stream_state walks the list on the
// loop thread. The same listener can be added twice; each unregister removes one entry.
Result PulseClient::register_notification(SessionEvents* events)
{
    if (!events)
        return invalid_argument;
    std::lock_guard lock(m_listener_lock);
    m_listeners.push_back(events);
    return ok;
}

Result PulseClient::unregister_notification(SessionEvents* events)
{
    std::lock_guard lock(m_listener_lock);
    const auto found = std::find(m_listeners.begin(), m_listeners.end(), events);
    if (found == m_listeners.end())
        return not_found;
    m_listeners.erase(found);
    return ok;
}

void PulseClient::on_stream_state(pa_stream* stream, void* self)
{
    // Runs on the loop thread for every state change and always wakes waiters in initialize and
    // finish. The compare-exchange keeps only the first failure. When the server itself is gone
    // the result is service_not_running and no listener is told.
    auto* client = static_cast<PulseClient*>(self);
    client->m_connection->wake();
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state != PA_STREAM_FAILED && state != PA_STREAM_TERMINATED)
        return;
    Result expected = ok;
    const bool server_there = client->m_connection->alive();
    if (!client->m_failure.compare_exchange_strong(expected, server_there ? device_invalidated : service_not_running))
        return;
    if (!server_there)
        return;
    // Listeners are called with m_listener_lock held, so one that registers or unregisters from
    // on_session_disconnected would block on this non-recursive mutex.
    std::lock_guard lock(client->m_listener_lock);
    for (SessionEvents* events : client->m_listeners)
        events->on_session_disconnected(DisconnectReason::device_removal);
}

}  // namespace audio
