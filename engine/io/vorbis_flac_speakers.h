#pragma once
// The speaker positions of Ogg Vorbis and FLAC files that SoX reads. Both formats define the
// channel order of each channel count up to eight, and SoX hands the channels on in that order.

#include "engine/speakers/speaker_layout.h"

#include <sox.h>

// The positions of an open file of SoX's Vorbis or FLAC handler with three to eight channels:
// those of a FLAC file's first WAVEFORMATEXTENSIBLE_CHANNEL_MASK comment when it names one
// position for each channel (the channels in the order of the mask's bits), else the format's
// own order. Empty for every other file.
SpeakerLayout vorbis_flac_speakers(const sox_format_t* handle);
