#pragma once
// Damaged copies of media files, as a broken disk, a cut download or a hostile sender makes them.

#include <random>
#include <string>

enum class Damage { bit_flips, truncation, mangled_header, chunk };

inline constexpr Damage all_damages[] = {Damage::bit_flips, Damage::truncation, Damage::mangled_header, Damage::chunk};

const char* damage_name(Damage damage);

// The bytes with random damage of the kind: up to 16 flipped bits anywhere; the file cut at any
// length (also empty); up to 8 header fields in the first 256 bytes overwritten with edge values;
// a piece from the middle removed or doubled.
std::string damaged(const std::string& bytes, Damage damage, std::mt19937_64& random);
