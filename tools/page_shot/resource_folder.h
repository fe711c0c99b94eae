#pragma once
// Answers the program's resource URLs (app/resources/resource_url.h) from the files of one
// folder instead of the program's embedded resources: the resource NAME of type TYPE is the
// file NAME.TYPE there (".htm" also for type HTML), names compared without regard to case.
// Other URLs get nothing.

#include "app/resources/resource_url.h"

#include <filesystem>
#include <optional>
#include <string>

class resource_folder {
public:
    explicit resource_folder(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    std::optional<std::string> load(const std::string& url) const;

private:
    std::optional<std::string> find(const resource_id& id) const;

    std::filesystem::path m_folder;
};
