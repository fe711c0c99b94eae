/*
 * Serves resource URLs from a folder. load lets load_resource_url turn the URL into a resource
 * name and type, and find scans the folder for a file that matches them and returns its bytes.
 */
#include "resource_folder.h"

#include "base/text_convert.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

}  // namespace

std::optional<std::string> resource_folder::load(const std::string& url) const
{
    // Without a folder, every resource URL gets nothing.
    if (m_folder.empty())
        return std::nullopt;
    return load_resource_url(url, [this](const resource_id& id) { return find(id); });
}

std::optional<std::string> resource_folder::find(const resource_id& id) const
{
    const std::string name = upper(wide_to_narrow(id.name));
    const std::string type = upper(wide_to_narrow(id.type));
    std::error_code error;
    // The folder's own entries only: a name never leads out of the folder.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, error)) {
        if (!entry.is_regular_file(error))
            continue;
        const std::string file = upper(entry.path().filename().string());
        const std::size_t dot = file.rfind('.');
        // The name is everything before the last dot: "Main.Page.HTM" has the name MAIN.PAGE and
        // the extension HTM.
        if (dot == std::string::npos || file.substr(0, dot) != name)
            continue;
        const std::string extension = file.substr(dot + 1);
        if (extension != type && !(type == "HTML" && extension == "HTM"))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The first matching file decides; when it cannot be opened, no other file is tried.
        if (!in)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return std::nullopt;
}
