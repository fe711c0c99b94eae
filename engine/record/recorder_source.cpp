/*
 * Records by pairing two DeviceCapture clients, the default microphone and the default speakers in
 * loopback, both converted to one target format. Each read first runs the auto-sync step, then
 * takes the same byte count from both clients and mixes them sample by sample. It also records
 * peak levels under m_levels_lock, where levels() picks them up from another thread. The
 * constructor throws unless both clients initialize, and start runs the microphone before the
 * speakers.
 */
#include "engine/record/recorder_source.h"

#include "base/log.h"
#include "base/messages.h"
#include "base/vl_error.h"

#include <cwchar>
#include <limits>
#include <new>

namespace {

constexpr double target_rate = 48000.0;
// Number of one-second clock comparisons made before auto sync may switch on.
constexpr int sync_check_count = 20;

// The default endpoint of the flow for the console role, with the role used.
bool find_default_endpoint(audio::DataFlow flow, std::shared_ptr<audio::Device>& device, audio::DeviceRole& role)
{
    wchar_t text[1024];
    std::shared_ptr<audio::DeviceEnumerator> enumerator;
    audio::Result result = audio::create_device_enumerator(enumerator);
    if (audio::failed(result)) {
        std::swprintf(text, 1024, L"Unable to instantiate device enumerator: %x", static_cast<unsigned>(result));
        write_log(text);
        return false;
    }
    role = audio::DeviceRole::console;
    result = enumerator->default_endpoint(flow, role, device);
    if (audio::failed(result)) {
        std::swprintf(text, 1024, L"Unable to get default device for role %d: %x", static_cast<int>(role),
                      static_cast<unsigned>(result));
        write_log(text);
        return false;
    }
    return true;
}

std::shared_ptr<DeviceCapture> make_capture(const std::shared_ptr<audio::Device>& device, audio::DeviceRole role,
                                             audio::DataFlow flow)
{
    // nothrow new gives null when allocation fails, and a client whose initialize fails is dropped
    // too, so the caller sees null in both cases.
    std::shared_ptr<DeviceCapture> capture(new (std::nothrow) DeviceCapture(device, role, flow));
    if (capture && !capture->initialize(target_rate))
        capture.reset();
    return capture;
}

}  // namespace

// Example: 2.5 rounds to 3, -2.5 to -3, and 3e9 clips to 2147483647. The thresholds sit half a
// step past the limits, so the cast only ever sees values that round into range.
std::int32_t convert_sample(double value)
{
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    if (value >= 0)
        return value >= 2147483647.5 ? highest : static_cast<std::int32_t>(value + 0.5);
    return value <= -2147483648.5 ? lowest : static_cast<std::int32_t>(value - 0.5);
}

// Example: speaker 1000000 and mic 2000000 give 707000, then 1414000 + 707000 = 2121000. Two
// full-scale inputs of the same sign sum to about 1.414 times full scale and clip.
std::int32_t mix_sample(std::int32_t speaker, std::int32_t mic)
{
    const std::int32_t attenuated = convert_sample(speaker * 0.707 + 0.0);
    return convert_sample(mic * 0.707 + attenuated);
}

RecorderSource::RecorderSource(Clock now) : m_now(std::move(now))
{
    audio::DeviceRole mic_role{}, speaker_role{};
    // The && chain short-circuits, so the speakers are looked up only once the microphone client
    // is ready, and a failure leaves the later pointers empty.
    const bool ready = find_default_endpoint(audio::DataFlow::capture, m_mic_device, mic_role) &&
                       (m_mic = make_capture(m_mic_device, mic_role, audio::DataFlow::capture)) &&
                       find_default_endpoint(audio::DataFlow::render, m_speaker_device, speaker_role) &&
                       (m_speaker = make_capture(m_speaker_device, speaker_role, audio::DataFlow::render));
    if (!ready) {
        // Drops whatever was already made before throwing, since the destructor does not run for a
        // constructor that throws.
        release_devices();
        VL_THROW(catalog_message(L"Device is not available"));
    }
    sox_init_encodinginfo(&m_encoding);
    m_encoding.encoding = SOX_ENCODING_SIGN2;
    m_encoding.bits_per_sample = 32;
    const auto mix = m_mic->mix_format();
    m_signal.rate = m_mic->target_rate() != 0.0 ? static_cast<unsigned>(m_mic->target_rate()) : mix->rate;
    m_signal.channels = m_mic->target_channels() != 0 ? m_mic->target_channels() : mix->channels;
    m_signal.precision = 32;
    m_signal.length = 0;
    m_signal.mult = nullptr;
    m_last_check = m_now();
}

RecorderSource::~RecorderSource()
{
    release_devices();
}

void RecorderSource::release_devices()
{
    m_mic.reset();
    m_mic_device.reset();
    m_speaker.reset();
    m_speaker_device.reset();
}

bool RecorderSource::start()
{
    m_sync_enabled = false;
    m_sync_checks = 0;
    m_sync_adjustment_ms = 0;
    if (!m_mic->start())
        return false;
    if (!m_speaker->start()) {
        m_mic->stop();
        return false;
    }
    return true;
}

void RecorderSource::stop()
{
    try {
        m_mic->stop();
        m_speaker->stop();
        m_mic->shutdown();
        m_speaker->shutdown();
    } catch (...) {
        write_log(L"unknown error in Win7Recorder::stop().");
    }
}

void RecorderSource::interrupt()
{
    m_mic->interrupt();
    m_speaker->interrupt();
}

bool RecorderSource::read_failed()
{
    return m_mic->failed() || m_speaker->failed();
}

void RecorderSource::set_channels(unsigned channels)
{
    if (m_signal.channels == 0)
        m_signal.channels = channels;
}

void RecorderSource::set_volume(std::uint32_t, double volume)
{
    m_mic_muted = volume == 0.0;
}

// Returns true at most once per interval and restarts the interval from that moment. Both
// auto-sync phases call it, so they share this one timer.
bool RecorderSource::interval_elapsed(double seconds)
{
    const auto now = m_now();
    if (now - m_last_check < std::chrono::duration<double>(seconds))
        return false;
    m_last_check = now;
    return true;
}

void RecorderSource::auto_sync()
{
    // Sync turns on only at the twentieth check, and only if no check found the speakers more than
    // 500 ms further behind than the microphone. Any such check pushes the count to 20, past the
    // enabling branch.
    if (m_sync_checks < sync_check_count && interval_elapsed(1.0)) {
        const std::int64_t difference = m_speaker->position_ms() - m_mic->position_ms();
        if (difference > 500) {
            write_log(L"Auto Sync Function: Disabled");
            m_sync_checks = sync_check_count;
        }
        if (m_sync_checks == sync_check_count - 1) {
            m_sync_enabled = true;
            write_log(L"Auto Sync Function: Enabled");
        }
        ++m_sync_checks;
    }
    // The check that enables sync has just reset the shared timer, so the first adjustment comes
    // at least a minute later.
    if (!m_sync_enabled || !interval_elapsed(60.0))
        return;
    // How much further the speakers' clock has fallen behind, less the silence already given.
    const std::int64_t behind = m_speaker->position_ms() - m_sync_adjustment_ms - m_mic->position_ms();
    // Example: speakers at 3500 ms, adjustment 1000 and microphone at 1200 give 1300, so the
    // speakers get a second of silence and the adjustment becomes 2000.
    if (behind > 1000) {
        m_speaker->insert_silence(1.0);
        m_sync_adjustment_ms += 1000;
        write_log(L"Auto Sync Function: Adjusted + 1000.0");
    } else if (behind < -1000) {
        m_mic->insert_silence(1.0);
        m_sync_adjustment_ms -= 1000;
        write_log(L"Auto Sync Function: Adjusted - 1000.0");
    }
}

std::size_t RecorderSource::read(sox_sample_t* buffer, std::size_t count)
{
    auto_sync();
    // An unset channel count counts as mono. Example: count 1001 with 2 channels gives whole 1000
    // and n 4000 bytes.
    const unsigned channels = m_signal.channels ? m_signal.channels : 1;
    const std::size_t whole = count / channels * channels;
    const auto n = static_cast<std::uint32_t>(whole * sizeof(sox_sample_t));
    if (n == 0)
        return 0;
    if (n > m_speaker_buffer.size)
        m_speaker_buffer.resize(n);
    // Each client returns exactly n bytes or 0, and a 0 from either ends this read with 0.
    if (m_speaker->read(m_speaker_buffer.data, n) != n)
        return 0;
    if (n > m_mic_buffer.size)
        m_mic_buffer.resize(n);
    if (m_mic->read(m_mic_buffer.data, n) != n)
        return 0;
    if (m_mic_muted)
        m_mic_buffer.resize(n);
    const auto* speaker = reinterpret_cast<const std::int32_t*>(m_speaker_buffer.data);
    const auto* mic = reinterpret_cast<const std::int32_t*>(m_mic_buffer.data);
    std::lock_guard lock(m_levels_lock);
    for (std::size_t i = 0; i < whole; ++i) {
        const std::int32_t out = mix_sample(speaker[i], mic[i]);
        buffer[i] = out;
        m_largest = std::max(m_largest, out);
        m_smallest = std::min(m_smallest, out);
    }
    m_levels_updated = true;
    return whole;
}

bool RecorderSource::levels(double* largest, double* smallest)
{
    std::lock_guard lock(m_levels_lock);
    if (!m_levels_updated)
        return false;
    *largest = m_largest / 2147483647.0;
    *smallest = m_smallest * (-1.0 / 2147483648.0);
    // Peaks are reported as fractions of full scale. The smallest is multiplied by -1/2147483648,
    // so -2147483648 reads as 1.0. Both peaks are then cleared, so each call covers the reads
    // since the previous one.
    m_largest = 0;
    m_smallest = 0;
    m_levels_updated = false;
    return true;
}
