#pragma once
// The one sink of a task: the output file, or the audio device when the output's type is one.
// The task session completes param on the task thread between construction and open(),
// switches enabled for "pause" and "resume", and reads frames_written and opened_rate for its
// progress from other threads; the "output" effect writes on the task thread without a lock, so
// those three are atomic and param is only touched on the task thread.

#include "engine/command/options.h"
#include "engine/io/output_file.h"

#include <atomic>
#include <cstdint>
#include <memory>

class FileSink {
public:
    // Copies the last file of the task (the output); throws vl_error when there is none.
    explicit FileSink(const TaskParameters& task);
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    // Opens the output from param, releasing an earlier one; throws what OutputFile throws.
    // Then param holds the rate and channel count that the output takes (output_signal.h).
    void open();

    // Ends a write that waits and makes every later write fail; callable from any thread.
    void interrupt() { m_interrupted = true; }

    // Finishes and closes the output (OutputFile::close); an error code when nothing was opened.
    // The output is complete only after a successful close. Throws OutputFile's refusal when a
    // write was refused because the file would not have fitted in its format.
    int close();

    // Throws OutputFile's refusal when that many frames of the source, at its rate, would not
    // fit in the opened output's format.
    void check_room(std::uint64_t source_frames, double source_rate) const;

    // Whether the opened output is a WAV file whose header names its channels' speakers
    // (wav_output_speakers.h): the chain puts its channels in WAV's order and sets speaker_mask.
    bool names_wav_speakers() const { return output && output->names_wav_speakers(); }

    FileParameter param;      // owns its comment list; its name may become a temporary file's
    std::string shown_name;   // the output as the command named it, for messages
    std::shared_ptr<OutputFile> output;
    std::atomic<bool> enabled{true};
    std::atomic<std::uint64_t> frames_written{0};
    std::atomic<double> opened_rate{0.0};   // param's rate once open() has settled it; 0 before
    std::uint64_t speaker_mask = 0;         // the speakers of the channels written, 0: not known

private:
    std::atomic<bool> m_interrupted{false};
};
