#pragma once
// The media files of a drop on the main view. Dropped files count when their name ends in one
// of the program's media extensions; a dropped folder adds the MP3 and MP4 files below it,
// depth first and in name order within each folder, so every machine finds the same files.
// The walk does not follow links to folders (a link loop ends), skips what it cannot read
// and takes regular files only (never a FIFO or a device).

#include <cstddef>
#include <string>
#include <vector>

// True when the name ends, in any case, in .mp3 .ogg .wav .m4a .avi .wmv .mkv .mp4 .rm or .rmvb.
bool has_media_extension(const std::wstring& path);

// The accepted paths of the dropped items, in the drop's order, at most `limit` of them (the
// walk stops there).
std::vector<std::wstring> dropped_media_files(const std::vector<std::wstring>& dropped,
                                              std::size_t limit = static_cast<std::size_t>(-1));

// Appends the MP3 and MP4 files below the folder, up to `limit` entries in the list.
void collect_folder_files(const std::wstring& folder, std::vector<std::wstring>& list,
                          std::size_t limit = static_cast<std::size_t>(-1));
