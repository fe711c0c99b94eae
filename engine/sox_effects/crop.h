#pragma once
// The "crop" effect: keeps the audio between two positions and drops the rest.
//   crop [-]before [[+|-]from]
// A position with '-' counts from the end of the input, a second position with '+' from the
// first one. Multichannel: one instance sees all channels, interleaved.

#include <sox.h>

#include <cstdint>

const sox_effect_handler_t* crop_effect_fn();

// After start: the number of samples the effect still drops before its output begins. A seek
// shortcut that moved the source past them clears it, and the effect then only counts the length.
std::uint64_t crop_skip_count(const sox_effect_t* effect);
void crop_clear_skip_count(sox_effect_t* effect);
