#pragma once
// The speakers that a WAV output names. SoX's WAV writer puts a header in the extensible format
// on a file of more than two channels and chooses its channel mask by the channel count alone;
// the program holds the channels in WAV's order (the order of the mask's bits) and, once the
// file is finished, writes the mask of the speakers they are at into that header.

#include <sox.h>

#include <cstdint>
#include <string>

// Whether an open output is a WAV file whose header names its channels' speakers: one of more
// than two channels written by SoX's WAV writer, not an Ambisonic B-format file (".amb"), whose
// channels are at no speakers. Mono and stereo keep SoX's own header.
bool names_wav_speakers(const sox_format_t* handle);

// Writes the mask (0: the speakers are not known) into the header of the finished WAV file open
// at fd for reading and writing, when the header is in the extensible format; a header in
// another format (u-law, ADPCM, float), which names no speakers, is left as it is. False when the
// file holds no WAV header or the write fails.
bool write_wav_speaker_mask(int fd, std::uint64_t mask);

// The same for the file at the path.
bool write_wav_speaker_mask(const std::string& path, std::uint64_t mask);
