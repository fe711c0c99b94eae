#pragma once
// SoX's usage report for an effect, at failure level: "usage: <usage text>", or "this effect
// takes no parameters" for an effect without a usage text.

#include <sox.h>

// Reports the usage and returns SOX_EOF, for getopts callbacks to return.
int report_effect_usage(const sox_effect_t* effect);
