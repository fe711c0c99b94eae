#pragma once
// text/uri-list as drag and drop delivers it.

#include <cstdint>
#include <string_view>
#include <string>
#include <vector>

namespace ui {

// The local files of the list, in order: file: URIs of this host, percent-decoding undone.
// Comment lines, blank lines and every other URI are skipped.
std::vector<std::wstring> LocalPathsFromUriList(std::string_view uri_list);

// The paths of a WM_DROPFILES message.
inline const std::vector<std::wstring>& DroppedFiles(std::uintptr_t wparam)
{
    return *reinterpret_cast<const std::vector<std::wstring>*>(wparam);
}

}  // namespace ui
