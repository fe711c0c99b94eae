#pragma once
// Files embedded into the executable at build time (cut_embed_resources in CMake), found by
// name and type without regard to case: the file "btn_play.png" is the resource BTN_PLAY of
// type PNG; ".htm" and ".html" files are of type HTML. A lookup never touches the file system.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace ui {

struct EmbeddedResource {
    const char* name;   // upper case; null ends a table
    const char* type;   // upper case
    const unsigned char* data;
    std::size_t size;
};

// Adds a table of embedded files; the generated sources call it during static initialisation.
bool RegisterResources(const EmbeddedResource* table);

std::optional<std::span<const unsigned char>> FindResource(std::wstring_view name, std::wstring_view type);

}  // namespace ui
