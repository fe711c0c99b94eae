#pragma once
// Damaged copies of media files, as a broken disk, a cut download or a hostile sender makes them.

#include <random>
#include <string>

enum class Damage { bit_flips, truncation, mangled_header, chunk, wrong_length };

inline constexpr Damage all_damages[] = {Damage::bit_flips, Damage::truncation, Damage::mangled_header, Damage::chunk,
                                         Damage::wrong_length};

const char* damage_name(Damage damage);

// The bytes with random damage of the kind: up to 16 flipped bits anywhere; the file cut at any
// length (also empty); up to 8 header fields in the first 256 bytes overwritten with edge values;
// a piece from the middle removed or doubled; a length announced wrongly with the audio whole (a
// WAV's sizes made the placeholder of a WAV written to a pipe, an MP3 put behind up to three
// tags of up to 512 KiB, of which SoX skips the first only; other files unchanged).
std::string damaged(const std::string& bytes, Damage damage, std::mt19937_64& random);
