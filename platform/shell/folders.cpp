/*
 * Finds the running program's folder and the per-user data folder, and creates folders with mode
 * 0700. Environment values count only when absolute, with the passwd entry as the fallback home.
 * program_folder is the last fallback for the data folder.
 */
#include "platform/shell/folders.h"

#include "base/text_convert.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

std::string absolute_env(const char* name)
{
    const char* value = std::getenv(name);
    // An unset or relative value, such as "data", gives an empty string, which callers treat as
    // absent.
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string passwd_home()
{
    const long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when there is no set limit; 16384 bytes is used then.
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return found->pw_dir && found->pw_dir[0] == '/' ? std::string(found->pw_dir) : std::string();
}

bool is_folder(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::wstring program_folder()
{
    // readlink does not null-terminate, and it truncates without saying so. A length equal to the
    // buffer size may therefore be cut off, and the buffer doubles (256, 512, ...) until the path
    // fits.
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0)
            return L".";
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.rfind('/');
    // "/usr/bin/tool" gives "/usr/bin"; "/tool" has its slash at 0 and gives "/".
    return narrow_to_wide(slash == 0 ? std::string("/") : path.substr(0, slash));
}

std::wstring data_folder()
{
    std::string base = absolute_env("XDG_DATA_HOME");
    if (base.empty()) {
        std::string home = absolute_env("HOME");
        if (home.empty())
            home = passwd_home();
        if (!home.empty())
            base = home + "/.local/share";
    }
    if (base.empty())
        return program_folder();
    return narrow_to_wide(base) + L"/" + program_name;
}

bool create_private_folder(const std::wstring& folder)
{
    const std::string path = wide_to_narrow(folder);
    // The search starts at 1 so that the leading slash makes no empty parent. "/a/b/c" creates
    // "/a" and "/a/b" here and "/a/b/c" below. Folders that already exist keep their mode.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string parent = path.substr(0, slash);
        if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // EEXIST also comes when a plain file has that name, so only a folder counts as success.
    return is_folder(path);
}
