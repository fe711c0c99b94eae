#pragma once
// Mixes of a signal whose speaker positions are known (speaker_layout.h), by those positions.
// The mix down to stereo or mono: every channel goes to its own side, the centre ones to both
// sides at -3 dB, the surround ones to their side at -3 dB, the LFE nowhere; each side is scaled
// so that it cannot clip, and mono is the mean of the two sides. The automatic conversion puts it
// where SoX's "channels" would mix the channels by their numbers alone. The reorder puts the
// channels in the order of their mask bits, the order a WAV file holds them in, and keeps every
// sample value. Neither is findable by name.

#include "engine/speakers/speaker_layout.h"

#include <sox.h>

#include <span>

// Whether a signal of `from` channels at these positions is mixed down to `to` channels here:
// more than two known channels to one or two.
bool downmix_applies(const SpeakerLayout& speakers, unsigned from, unsigned to);

// The positions after the user effects: the source's, unless an effect may change the channels.
SpeakerLayout speakers_after(const SpeakerLayout& speakers, std::span<sox_effect_t* const> user_effects);

// A new instance that mixes the channels at these positions down to `to`; only for a case that
// downmix_applies to.
sox_effect_t* create_downmix_effect(const SpeakerLayout& speakers, unsigned to);

// Whether the channels at these positions are in the order of their mask bits already.
bool in_mask_order(const SpeakerLayout& speakers);

// A new instance that puts the channels at these known positions in the order of their mask bits.
sox_effect_t* create_reorder_effect(const SpeakerLayout& speakers);
