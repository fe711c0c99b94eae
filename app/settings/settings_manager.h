#pragma once
// The program's user settings. Loaded once at start-up from the command line, "misc.cfg" and a
// profile file (both in the folder "config" of the settings folder), held in memory while the
// program runs, saved back into the two files by the settings box's OK and Apply and at exit.
// A key keeps the first value found in the order command line, "misc.cfg", profile file;
// every key is accepted in every source. UI thread only.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

// The values a number is kept within: by the load, and by the settings box when it reads
// its controls back.
struct setting_range {
    int low;
    int high;

    // The value, or the bound it passes.
    template <class Number>
    Number kept(Number value) const
    {
        return value < static_cast<Number>(low) ? static_cast<Number>(low)
               : value > static_cast<Number>(high) ? static_cast<Number>(high)
                                                    : value;
    }
};

inline constexpr setting_range mp3_bitrate_range{8, 320};
inline constexpr setting_range mp3_vbrquality_range{0, 9};
inline constexpr setting_range ogg_quality_range{0, 10};
inline constexpr setting_range m4a_quality_range{10, 500};

class main_settings {
public:
    // The process's one store.
    static main_settings& instance();

    // The fields, with their built-in defaults.
    std::wstring profile;        // profile file name without ".cfg"; "default" when none is named
    int winx = -99;              // main window's left edge; -99: never placed
    int winy = -99;              // main window's top edge
    std::wstring default_dir;    // folder of the export's save dialog
    int default_index = 1;       // filter of the export's save dialog: 1 .m4r, 2 .mp3, 3 .ogg, 4 .wav
    bool mode = true;            // display flag
    unsigned mp3_vbr = 1;        // non-zero: variable bit rate
    unsigned mp3_frq = 44100;
    unsigned mp3_chn = 2;
    unsigned mp3_bitrate = 192;  // kbit/s at constant bit rate
    unsigned mp3_vbrquality = 4;
    unsigned ogg_chn = 2;
    unsigned ogg_quality = 5;
    unsigned m4a_chn = 2;
    unsigned m4a_quality = 200;

    // Fills the fields from the sources. The first call fixes the settings folder: folder, or
    // the program folder when folder is null. arguments are the program's arguments after its
    // name ("--key=value" or "--key value"; unambiguous key prefixes are accepted, bare words
    // ignored). A settings file that cannot be read or parsed (a malformed line, a section, a
    // value that does not convert, a key twice, more than largest_settings_file bytes) is
    // renamed to "<name>.bad", replacing an older one, and logged with the reason; its fields
    // keep their defaults. One that cannot be renamed stays as it is, and save never writes
    // over it. The export's qualities are then kept within their ranges. Throws
    // vl_error "{1} does not exist." when the "config" folder is missing and standard
    // exceptions for undeclared options, missing or unconvertible values on the command line.
    void load(const wchar_t* folder, const std::vector<std::wstring>& arguments);

    // Writes "misc.cfg" and the profile file. Does nothing unless a load completed, so a start
    // that was refused never replaces the files. A damaged file that the load could not keep
    // aside is not written, and the log says so. Throws vl_error when a file cannot be written.
    void save();

private:
    std::wstring settings_folder;
    bool loaded = false;
    // Files that failed to load and could not be kept aside: the user's text is in them.
    std::set<std::filesystem::path> damaged_files;
};
