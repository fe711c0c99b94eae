#pragma once
// Open and save choosers behind one interface that tests replace. The GTK one is a
// GtkFileChooserDialog (not the desktop portal) that never asks before overwriting: the
// program asks itself.

#include <optional>
#include <string>
#include <vector>

namespace ui {

class Window;

struct FileFilter {
    std::wstring name;                   // "MP3 Files"
    std::vector<std::wstring> patterns;  // "*.mp3"; matched without regard to case
};

struct FileChooserRequest {
    bool save = false;
    Window* owner = nullptr;
    std::vector<FileFilter> filters;
    int filter_index = 1;       // 1 is the first filter; out of range: the first
    std::wstring folder;        // initial folder; empty: the chooser's own choice
    std::wstring name;          // initial file name, or a path whose folder is the initial folder
};

struct ChosenFile {
    std::wstring path;
    int filter_index = 1;       // of the filter chosen at the end, 1 for the first
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen file, or none when the user cancelled.
    virtual std::optional<ChosenFile> Choose(const FileChooserRequest& request) = 0;
};

// The chooser in use: the one set, else the GTK one.
FileChooser& file_chooser();
// Replaces the chooser (tests); null restores the GTK one. The caller keeps ownership.
void set_file_chooser(FileChooser* chooser);

// A glob that matches the pattern without regard to case: "*.mp3" gives "*.[mM][pP]3".
std::string CaseInsensitiveGlob(const std::wstring& pattern);
// The 0-based position of a 1-based filter index among count filters; out of range: 0.
std::size_t FilterPosition(int filter_index, std::size_t count);

}  // namespace ui
