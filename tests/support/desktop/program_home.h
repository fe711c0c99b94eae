#pragma once
// A home of its own for a program that a run starts: home, data, config, cache and runtime
// folders in a temporary folder, and the environment pointing at them while the object lives.
// Files of the run may go into it too.

#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class ProgramHome {
public:
    ProgramHome();
    ProgramHome(const ProgramHome&) = delete;
    ProgramHome& operator=(const ProgramHome&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return m_folder / name; }

private:
    TempFolder m_folder;
    std::vector<std::unique_ptr<ScopedEnv>> m_environment;
};
