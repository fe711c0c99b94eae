#pragma once
// Answers "res-vl:" URLs from the files of one folder, names compared without regard to case
// (a name without an extension also finds a file of that stem). Other URLs get nothing.

#include <filesystem>
#include <optional>
#include <string>

class resource_folder {
public:
    explicit resource_folder(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    std::optional<std::string> load(const std::string& url) const;

private:
    std::filesystem::path m_folder;
};
