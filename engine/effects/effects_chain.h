#pragma once
// Building the effects chain of a "play", "edit" or "record" task: "input", the user's effects,
// the automatic conversion to the output's rate, channels and precision, "output". Plain
// functions on the task's source, sink and effect instances, so that they run without a thread;
// the task session calls them in this order: fill_output_encoding, fill_output_signal (before
// the sink is opened), fill_effect_chain, optimize_trim (before the flow).
//
// user_effects are the instances created from the command, in command order (empty slots are
// null). An instance that reaches the chain is freed and its slot emptied; the others stay for
// the caller to release (release_effect). Every failure throws vl_error.

#include "engine/io/file_sink.h"
#include "engine/io/file_source.h"
#include "engine/speakers/speaker_layout.h"
#include "engine/command/options.h"

#include <sox.h>

#include <span>

// The output's encoding and bits per sample, where the command left them open, become the
// source's.
void fill_output_encoding(FileParameter& output, BaseSource& source);

// speakers are the positions of the source's channels (speaker_layout.h), empty when not known.

// Completes the output's signal: rate and channels from the last user effect that sets them,
// else the source's, at most stereo for a sound device when the speakers are known; the
// source's precision; the length expected from the source (0: unknown).
void fill_output_signal(FileParameter& output, BaseSource& source, const TaskParameters& task,
                        std::span<sox_effect_t* const> user_effects, const SpeakerLayout& speakers);

// Builds the whole chain on an empty chain created from the source's and the output's encodings.
// For a WAV output whose header names speakers (FileSink::names_wav_speakers) the channels end in
// WAV's order, and the sink's speaker_mask gets their positions (0 when they are not known).
void fill_effect_chain(sox_effects_chain_t* chain, BaseSource& source, FileSink& sink,
                       std::span<sox_effect_t*> user_effects, const SpeakerLayout& speakers);

// The automatic conversion from the running signal to the target: a signal that gains channels
// is resampled before it is widened, one that loses channels is narrowed before it is resampled.
// Channels at known speakers are mixed down by position (speaker_mix_effect.h), others by SoX's
// "channels".
void add_conversion_effects(sox_effects_chain_t* chain, sox_signalinfo_t& running, const sox_signalinfo_t& target,
                            const SpeakerLayout& speakers);

// Adds one automatic effect; throws "invaild effect parameters" or "Failed in creating auto effect.".
void auto_effect(sox_effects_chain_t* chain, const char* name, int argc, char* const argv[],
                 sox_signalinfo_t& running, const sox_signalinfo_t& target, bool dither);
// The same for an instance made already; it is released when it cannot be added.
void add_auto_effect(sox_effects_chain_t* chain, sox_effect_t* effect, sox_signalinfo_t& running,
                     const sox_signalinfo_t& target, bool dither);

// The guarded sox_add_effect: after a dither only effects that keep sample values may follow;
// an effect whose options ask for a rate or channel count outside the task's limits, and a
// "rate" that would resample from or to such a rate or change it too far either way, are refused (SOX_EOF).
// Does not free the effect.
int add_effect(sox_effects_chain_t* chain, sox_effect_t* effect, sox_signalinfo_t& running,
               const sox_signalinfo_t& target, bool dither);

// The quality option of an automatic "rate" for the target rate.
const char* rate_option(double target_rate);

// When the effect after "input" is a "trim" or "crop" that skips the start, seeks the source
// there instead, so that the effect no longer drops what the source has skipped.
void optimize_trim(sox_effects_chain_t* chain, BaseSource& source);
