#pragma once
// Puts pages and pictures of a test in place of the program's embedded resources for the life
// of the object, and records every lookup. Names and types are compared without regard to
// case; with fall_back set, what the test does not serve comes from the embedded resources.
// For suites that link the program's code (app).

#include "app/resources/program_resources.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ServedResources {
public:
    using Files = std::map<std::pair<std::wstring, std::wstring>, std::string>;

    explicit ServedResources(Files files = {}, bool fall_back = false) : m_fall_back(fall_back)
    {
        for (auto& [key, bytes] : files)
            m_files[{upper(key.first), upper(key.second)}] = std::move(bytes);
        replace_program_resources([this](const resource_id& id) { return find(id); });
    }
    ~ServedResources() { replace_program_resources({}); }
    ServedResources(const ServedResources&) = delete;
    ServedResources& operator=(const ServedResources&) = delete;

    std::vector<resource_id> lookups;

private:
    static std::wstring upper(std::wstring text)
    {
        std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return wchar_t(std::towupper(c)); });
        return text;
    }

    std::optional<std::string> find(const resource_id& id)
    {
        lookups.push_back(id);
        const auto found = m_files.find({upper(id.name), upper(id.type)});
        if (found != m_files.end())
            return found->second;
        return m_fall_back ? find_embedded_resource(id) : std::nullopt;
    }

    Files m_files;
    bool m_fall_back;
};
