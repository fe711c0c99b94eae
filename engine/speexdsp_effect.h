#pragma once
// The "speexdsp" effect: speexdsp's preprocessor (noise suppression, gain control, ...).

#include <sox.h>

const sox_effect_handler_t* speexdsp_effect_fn();
