#pragma once
// The command lines that the main view sends to the controller, and their pieces. Every path
// goes through the engine's quote_argument, so the engine's splitter gives it back as one
// argument whatever it holds; every number is written in the C locale.

#include <string>

class main_settings;

// Waveform points that an analysis asks for, whatever the file's length.
inline constexpr int waveform_points = 670;

// "%f" in the C locale: six decimals, a point as separator, no grouping.
std::wstring fixed_number(double value);

// analyze "<path>" 0 0 670: the whole file.
std::wstring analyze_command(const std::wstring& path);
// play "<file>" trim <from>: plays from a position in seconds to the end.
std::wstring play_command(const std::wstring& file, double from_seconds);
// seek "<file>" trim <to>: the controller restarts a running playback there.
std::wstring seek_command(const std::wstring& file, double to_seconds);

struct trim_piece {
    std::wstring text;  // trim <start> <length>
    double length = 0;  // the selection's length in seconds
};
// The selection from start to end, both in whole milliseconds.
trim_piece make_trim_piece(int start_ms, int end_ms);

// fade q <in> <length> <out>, or empty when both fades are 0. When the two fades do not fit
// into the whole seconds of the selection, the fade-in becomes half of them; the fade-out is
// then shortened to the seconds that are left, so that the two never overlap and, on a
// selection of two seconds or more, each fade chosen stays at least a second long.
std::wstring fade_piece(int fade_in, int fade_out, double length);

// -v <factor>, or empty for exactly 1.
std::wstring volume_piece(double factor);

// The output file with the options of its format, chosen by the extension in any case:
// .mp3 and .ogg two channels and the settings' quality, .m4r the settings' quality, any other
// none.
std::wstring output_options(const std::wstring& output_path, const main_settings& settings);

// play <volume> "<file>" <trim> <fade>: an empty piece leaves its blanks.
std::wstring preview_command(const std::wstring& volume, const std::wstring& file, const std::wstring& trim,
                             const std::wstring& fade);
// edit <volume> "<file>" <output options> <trim> <fade>: an empty piece leaves its blanks.
std::wstring edit_command(const std::wstring& volume, const std::wstring& file, const std::wstring& output,
                          const std::wstring& trim, const std::wstring& fade);

// The extension of the path's file name from its last dot, in lower case (ASCII letters);
// empty when the name has no dot, begins with its only dot, or is "." or "..".
std::wstring lower_case_extension(const std::wstring& path);
