#pragma once
// The program's user settings. Loaded once at start-up from the command line, "misc.cfg" and a
// profile file (both in the folder "config" of the settings folder), held in memory while the
// program runs, saved back into the two files at exit. A key keeps the first value found in
// the order command line, "misc.cfg", profile file; every key is accepted in every source.
// UI thread only.

#include <string>
#include <vector>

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
    // ignored). Throws vl_error "{1} does not exist." when the "config" folder is missing and
    // standard exceptions for undeclared options, malformed lines and unconvertible values.
    void load(const wchar_t* folder, const std::vector<std::wstring>& arguments);

    // Writes "misc.cfg" and the profile file. Does nothing unless a load completed, so a file
    // that failed to load is never replaced. Throws vl_error when a file cannot be written.
    void save();

private:
    std::wstring settings_folder;
    bool loaded = false;
};
