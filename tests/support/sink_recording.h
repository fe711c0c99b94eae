#pragma once
// What a PulseAudio sink plays, recorded from its monitor by parec (mono, 16 bits, 44100 Hz)
// into a file for as long as the object lives, and measured there: the amplitude of one
// frequency in stretches of a tenth of a second. Needs the server of a PulseDaemon.

#include "support/temp_folder.h"

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class SinkRecording {
public:
    static constexpr int rate = 44100;
    static constexpr std::size_t stretch = rate / 10;

    explicit SinkRecording(const std::string& sink = "spk");
    ~SinkRecording();
    SinkRecording(const SinkRecording&) = delete;
    SinkRecording& operator=(const SinkRecording&) = delete;

    // True once the recording runs.
    bool ready() const { return m_ready; }
    // Samples recorded so far.
    std::size_t size() const;
    // Waits until that many samples are recorded; false when they are not within a minute.
    bool wait_for_size(std::size_t count) const;
    // The amplitude (full scale 1) of the frequency in the stretch that begins at the sample.
    double amplitude(std::size_t at, double frequency) const;
    // Waits until a stretch from sample `from` on holds the frequency at an amplitude of at
    // least `least`; the first such stretch, or none within a minute.
    std::optional<std::size_t> wait_for_tone(std::size_t from, double frequency, double least) const;
    // Likewise for a stretch where the frequency's amplitude is below `most`.
    std::optional<std::size_t> wait_for_quiet(std::size_t from, double frequency, double most) const;

private:
    template <class Holds>
    std::optional<std::size_t> wait_for_stretch(std::size_t from, double frequency, Holds holds) const;
    std::vector<short> samples(std::size_t at, std::size_t count) const;

    TempFolder m_folder;
    pid_t m_recorder = -1;
    bool m_ready = false;
};
