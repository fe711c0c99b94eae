#pragma once
// The one lookup of effect handlers by name: the program's own effects first, then SoX's.
// SoX's own table cannot be extended, so every lookup of an effect name goes through here.

#include <sox.h>

// The handler of the effect with that name, compared without regard to case; null when none.
const sox_effect_handler_t* find_effect(const char* name);
