#pragma once
// Positions in effect arguments, read as SoX's own effects read them: "[[hh:]mm:]ss[.frac][t]"
// is a time, "Ns" a number of frames (wide samples). A plain number is a time in seconds.

#include <cstdint>
#include <optional>
#include <string_view>

// The position as a frame count at the given rate; none when the whole text is not one position
// or the count does not fit in a signed 64-bit number. Leading blanks are skipped.
std::optional<std::uint64_t> parse_position(std::string_view text, double rate);
