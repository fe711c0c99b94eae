#pragma once
// The source of a recording: the default microphone mixed with what the default speakers play,
// as 48000 Hz stereo 32-bit samples. Each input is attenuated by 0.707 and the two are summed.
// Auto sync keeps the devices in step: during the first twenty one-second checks it makes sure
// their clocks agree; afterwards, once a minute, a device whose clock has fallen more than a
// second behind the other gets a second of silence, so the reads (paced by the slower device)
// do not leave the faster device's samples piling up.
//
// Threads: start, read, stop come from the task thread; interrupt and levels from any thread.
// The capture threads, resampler threads and notifications belong to the capture clients.

#include "engine/io/file_source.h"
#include "engine/io/sample_buffer.h"
#include "engine/record/device_capture.h"

#include <sox.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

// Rounds half away from zero and clips to the 32-bit range.
std::int32_t convert_sample(double value);
// One mixed sample: both inputs at 0.707, summed.
std::int32_t mix_sample(std::int32_t speaker, std::int32_t mic);

class RecorderSource : public BaseSource {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Sets up the microphone, then the speakers; vl_error "Device is not available" when either
    // cannot be captured. The clock times the auto-sync checks.
    explicit RecorderSource(Clock now = &std::chrono::steady_clock::now);
    ~RecorderSource() override;

    bool start() override;
    // Whole frames only: returns the samples of the whole frames in count, 0 once a device stops.
    std::size_t read(sox_sample_t* buffer, std::size_t count) override;
    void stop() override;
    bool seek(std::uint64_t) override { return false; }
    bool seek_seconds(double) override { return false; }
    void set_channels(unsigned channels) override;
    double volume() override { return 0.0; }
    sox_encodinginfo_t* encoding() override { return &m_encoding; }
    sox_signalinfo_t* signal() override { return &m_signal; }
    sox_oob_t* oob() override { return &m_oob; }
    std::uint64_t length() override { return 0; }
    double duration() override { return 0.0; }
    bool levels(double* largest, double* smallest) override;
    double position() override { return 0.0; }
    bool is_eof() override { return false; }
    bool is_finished() override { return false; }
    // Volume 0 mutes the microphone; the selector is not used.
    void set_volume(std::uint32_t selector, double volume) override;
    void interrupt() override;
    bool read_failed() override;

private:
    void auto_sync();
    bool interval_elapsed(double seconds);
    void release_devices();

    const Clock m_now;
    std::chrono::steady_clock::time_point m_last_check;
    bool m_sync_enabled = false;
    int m_sync_checks = 0;
    int m_sync_adjustment_ms = 0;   // silence given to the speakers minus silence given to the microphone
    std::atomic<bool> m_mic_muted{false};
    std::mutex m_levels_lock;
    bool m_levels_updated = false;
    std::int32_t m_largest = 0;
    std::int32_t m_smallest = 0;
    sox_signalinfo_t m_signal{};
    sox_encodinginfo_t m_encoding{};
    sox_oob_t m_oob{};
    std::shared_ptr<audio::Device> m_speaker_device;
    std::shared_ptr<DeviceCapture> m_speaker;
    SampleBuffer m_speaker_buffer;
    std::shared_ptr<audio::Device> m_mic_device;
    std::shared_ptr<DeviceCapture> m_mic;
    SampleBuffer m_mic_buffer;
};
