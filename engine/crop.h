#pragma once
// The "crop" effect: keeps the audio between two positions.

#include <sox.h>

const sox_effect_handler_t* crop_effect_fn();
