#pragma once
// The audio source of a task. The "input" effect reads it on the task thread; the task session
// creates, releases and asks the position of it under its source lock and seeks it from the
// task thread. The position and the end flag are atomic, so position() and is_eof() may be
// asked from another thread while the task thread reads.

#include "engine/io/input_file.h"
#include "engine/command/options.h"

#include <sox.h>

#include <atomic>
#include <cstdint>
#include <memory>

class BaseSource {
public:
    virtual ~BaseSource() = default;

    virtual bool start() = 0;                                          // false: cannot run
    virtual std::size_t read(sox_sample_t* buffer, std::size_t count) = 0;   // 0: nothing more
    virtual void stop() = 0;
    virtual bool seek(std::uint64_t offset) = 0;        // samples over all channels
    virtual bool seek_seconds(double seconds) = 0;
    virtual void set_channels(unsigned channels) = 0;   // only when the count is unknown (0)
    virtual double volume() = 0;                        // HUGE_VAL: none given
    virtual sox_encodinginfo_t* encoding() = 0;
    virtual sox_signalinfo_t* signal() = 0;
    virtual sox_oob_t* oob() = 0;
    virtual std::uint64_t length() = 0;                 // frames, 0 when unknown
    virtual double duration() = 0;                      // seconds
    virtual bool levels(double* largest, double* smallest) = 0;   // peaks since the last call
    virtual double position() = 0;                      // seconds
    virtual bool is_eof() = 0;                          // the last read returned nothing
    virtual bool is_finished() = 0;
    virtual void set_volume(std::uint32_t selector, double volume) = 0;   // a capture volume

    // Ends a read that waits and makes every later read return 0; callable from any thread.
    virtual void interrupt() = 0;
    // A read ended on an error of the input rather than at its end.
    virtual bool read_failed() = 0;
};

// The source of a task that reads its first file.
class SingleFileSource : public BaseSource {
public:
    // Needs exactly two files (the input and the output); sets SoX's buffer size for the task.
    explicit SingleFileSource(const TaskParameters& task);

    bool start() override { return true; }
    std::size_t read(sox_sample_t* buffer, std::size_t count) override;
    void stop() override {}
    bool seek(std::uint64_t offset) override;
    bool seek_seconds(double seconds) override;
    void set_channels(unsigned channels) override { input->set_channels(channels); }
    double volume() override { return input->volume(); }
    sox_encodinginfo_t* encoding() override { return input->encoding(); }
    sox_signalinfo_t* signal() override { return input->signal(); }
    sox_oob_t* oob() override { return input->oob(); }
    std::uint64_t length() override { return m_length; }
    double duration() override;
    bool levels(double*, double*) override { return true; }
    double position() override;
    bool is_eof() override { return m_end; }
    bool is_finished() override { return m_end; }
    void set_volume(std::uint32_t, double) override {}
    void interrupt() override { m_interrupted = true; }
    bool read_failed() override { return input->read_failed(); }

    // The frame where the next read starts (after every read and seek), not bounded by the
    // announced length.
    std::uint64_t frame_position() const { return m_position; }
    // The frames that the file's header announced (length() is what the file holds); 0 when unknown.
    std::uint64_t announced_frames() const;

    const std::shared_ptr<InputFile> input;

private:
    unsigned frame_width() const;   // the channel count, 1 when unknown

    const std::uint64_t m_length;
    const double m_rate;
    std::atomic<std::uint64_t> m_position{0};
    std::atomic<bool> m_end{false};
    std::atomic<bool> m_interrupted{false};
};

// SoX's buffer size for a task: about a tenth of a second, a whole number of frames.
std::size_t task_buffer_size(double rate, unsigned channels);
