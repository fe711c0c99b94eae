/*
 * Makes the home, data and runtime folders inside the temporary folder and points HOME, the XDG
 * variables and a few GTK-related ones at them, each through a ScopedEnv kept in the object.
 */
#include "support/desktop/program_home.h"

#include <sys/stat.h>

ProgramHome::ProgramHome()
{
    for (const char* name : {"home", "data", "runtime"})
        std::filesystem::create_directories(m_folder / name);
    // The runtime folder is made owner-only, as XDG_RUNTIME_DIR is expected to be.
    chmod((m_folder / "runtime").c_str(), 0700);
    const auto set = [&](const char* name, const std::string& value) {
        m_environment.push_back(std::make_unique<ScopedEnv>(name, value));
    };
    set("HOME", (m_folder / "home").string());
    set("XDG_DATA_HOME", (m_folder / "data").string());
    set("XDG_RUNTIME_DIR", (m_folder / "runtime").string());
    set("XDG_CONFIG_HOME", (m_folder / "home" / ".config").string());
    set("XDG_CACHE_HOME", (m_folder / "home" / ".cache").string());
    set("GSETTINGS_BACKEND", "memory");
    set("NO_AT_BRIDGE", "1");
    // Files are local; no virtual file system service is asked for them.
    set("GIO_USE_VFS", "local");
}
