#include "engine/io/temporary_output.h"

#include "base/durable_rename.h"
#include "base/messages.h"
#include "base/text_convert.h"
#include "base/vl_error.h"
#include "engine/command/library_file_name.h"
#include "engine/command/options.h"

#include <fcntl.h>
#include <sox.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <random>

namespace {

std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string extension_of(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    const std::string extension = path.substr(dot);
    return strcasecmp(extension.c_str(), ".m4r") == 0 ? ".m4a" : extension;
}

mode_t usual_file_mode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Throws the message with the path and the system's reason.
[[noreturn]] void fail(const wchar_t* message, const std::string& path, int error)
{
    VL_THROW(catalog_message(message, narrow_to_wide(path), narrow_to_wide(std::strerror(error))));
}

// The folder, for making, naming and removing files in it; a folder that may be searched but
// not read is held by its path alone.
int open_folder(const std::string& path)
{
    const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0 || errno != EACCES)
        return folder;
    return open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The path under which this process reaches the file or folder that the descriptor holds,
// through /proc; none when /proc does not lead to it.
std::optional<std::string> path_through_proc(int descriptor)
{
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    struct stat held{}, reached{};
    if (fstat(descriptor, &held) != 0 || stat(path.c_str(), &reached) != 0 || held.st_dev != reached.st_dev ||
        held.st_ino != reached.st_ino)
        return std::nullopt;
    return path;
}

// Gives a file a fresh name in the folder, "vlcuttemp" + six random characters + the extension:
// make_entry creates the entry under the name it is given, answering 0, or -1 with errno
// (EEXIST when the name is taken, and another is tried). None, with errno, when it failed.
std::optional<std::string> unique_entry(const std::string& extension, const std::function<int(const char*)>& make_entry)
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string name = "vlcuttemp";
        for (int i = 0; i < 6; ++i)
            name += letters[pick(random)];
        name += extension;
        if (make_entry(name.c_str()) == 0)
            return name;
        if (errno != EEXIST)
            return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

// The rename that replaces the output asks only for the folder's permission: an existing
// output that may not be written is refused as a plain write would refuse it.
void refuse_unwritable(int folder, const std::string& name, const std::string& output)
{
    if (faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        VL_THROW(catalog_message(L"Can not open {1}.", narrow_to_wide(output)));
}

}  // namespace

TemporaryOutput::TemporaryOutput(const FileParameter& output, Naming naming)
    : m_output(output.name),
      m_folder_path(folder_of(output.name)),
      m_output_name(name_of(output.name)),
      m_extension(extension_of(output.name))
{
    m_folder = open_folder(m_folder_path);
    if (m_folder < 0)
        fail(L"Can't create a temporary file in {1}: {2}", m_folder_path, errno);
    try {
        refuse_unwritable(m_folder, m_output_name, m_output);
        if (naming == Naming::named || !create_unnamed(output))
            create_named();
    } catch (...) {
        close(m_folder);
        throw;
    }
}

bool TemporaryOutput::create_unnamed(const FileParameter& output)
{
    // Without a name to show the format, the writer is told it: the output's own type, or the
    // format its extension names (an extension that names none fails under a name, as usual).
    const std::string type = output.type.empty() && !m_extension.empty() ? m_extension.substr(1) : std::string();
    if (output.type.empty() && !sox_find_format(type.c_str(), sox_true))
        return false;
    const int file = openat(m_folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (file < 0) {
        // The file system cannot make unnamed files.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return false;
        fail(L"Can't create a temporary file in {1}: {2}", m_folder_path, errno);
    }
    const std::optional<std::string> path = path_through_proc(file);
    if (!path) {
        close(file);
        return false;
    }
    m_file = file;
    m_path = *path;
    m_type = type;
    return true;
}

void TemporaryOutput::create_named()
{
    const std::optional<std::string> name = unique_entry(m_extension, [&](const char* candidate) {
        const int file = openat(m_folder, candidate, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (file < 0)
            return -1;
        close(file);
        return 0;
    });
    if (!name)
        fail(L"Can't create a temporary file in {1}: {2}", m_folder_path, errno);
    m_name = *name;
    // Through the folder's descriptor where /proc allows it, so that the writer finds the file
    // even when the folder was renamed before it opened it.
    m_path = path_through_proc(m_folder).value_or(m_folder_path) + "/" + m_name;
}

TemporaryOutput::~TemporaryOutput()
{
    if (!m_committed && !m_name.empty())
        unlinkat(m_folder, m_name.c_str(), 0);
    if (m_file >= 0)
        close(m_file);
    close(m_folder);
}

void TemporaryOutput::check_folder() const
{
    struct stat held{}, found{};
    if (fstat(m_folder, &held) != 0 || held.st_nlink == 0 || stat(m_folder_path.c_str(), &found) != 0 ||
        held.st_dev != found.st_dev || held.st_ino != found.st_ino)
        VL_THROW(catalog_message(L"The folder of {1} moved or went away.", narrow_to_wide(m_output)));
}

void TemporaryOutput::commit()
{
    check_folder();
    refuse_unwritable(m_folder, m_output_name, m_output);   // it may have been protected while the task ran
    struct stat output{};
    const mode_t mode = fstatat(m_folder, m_output_name.c_str(), &output, 0) == 0 ? output.st_mode & 07777
                                                                                   : usual_file_mode();
    const bool mode_set = named() ? fchmodat(m_folder, m_name.c_str(), mode, 0) == 0 : fchmod(m_file, mode) == 0;
    if (!mode_set)
        fail(L"Can't set the permissions of {1}: {2}", m_output, errno);
    if (!named()) {
        // linkat through /proc needs no privilege that a link of the descriptor itself would.
        const std::optional<std::string> name = unique_entry(m_extension, [&](const char* candidate) {
            return linkat(AT_FDCWD, m_path.c_str(), m_folder, candidate, AT_SYMLINK_FOLLOW);
        });
        if (!name)
            fail(L"Can't replace {1}: {2}", m_output, errno);
        m_name = *name;
    }
    if (!rename_durably_at(m_folder, m_name, m_output_name))
        fail(L"Can't replace {1}: {2}", m_output, errno);
    m_committed = true;
}

bool TemporaryOutput::suits(const FileParameter& output)
{
    if (output.name.empty() || output.name == "-" || output.type == "null" || names_a_device(output.type))
        return false;
    struct stat info{};
    if (stat(output.name.c_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode);
}
