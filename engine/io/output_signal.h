#pragma once
// The rate and channel count an output is written with. A format's writer settles them when
// the file opens (MP3 at 48 kHz at most, AAC at the rates of its own list, GSM in mono, a sound
// card at what it plays), and a ringtone is at most stereo at 48 kHz; the effects chain is then
// built for what was settled, so the file plays at the selection's speed and pitch.

#include <sox.h>

#include <string>

// Whether the output, as the command named it, is a ringtone (".m4r" in any case).
bool names_a_ringtone(const std::string& name);

// Limits the signal to what the output's purpose allows: a ringtone gets at most two channels
// and at most 48 kHz.
void limit_to_purpose(sox_signalinfo_t& signal, const std::string& name);

// Sets the rate and the channel count; a known length (samples over all channels) follows them.
void set_rate_and_channels(sox_signalinfo_t& signal, double rate, unsigned channels);

// Logs one line when the output is written with another rate or channel count than was asked.
void log_settled_signal(const std::string& name, const sox_signalinfo_t& asked, const sox_signalinfo_t& settled);
