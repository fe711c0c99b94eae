#include "resource_folder.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

std::optional<std::string> resource_folder::load(const std::string& url) const {
    const std::string scheme = "res-vl:";
    if (m_folder.empty() || url.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
    const std::string wanted = lower(url.substr(scheme.size()));
    const bool has_extension = wanted.find('.') != std::string::npos;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, error)) {
        if (!entry.is_regular_file(error)) continue;
        const std::string name = lower(entry.path().filename().string());
        const std::string stem = lower(entry.path().stem().string());
        if (name != wanted && (has_extension || stem != wanted)) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return std::nullopt;
}
