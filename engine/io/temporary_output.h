#pragma once
// An edit writes its output through a private temporary file in the output's folder and puts it
// in the output's place only when the task succeeded, so a stopped or failed edit never damages
// an existing file. The folder is held by a descriptor from the start: the temporary file is
// made, named and removed in that folder even when the folder is renamed meanwhile, and the
// commit then fails, saying that the folder moved or went away.
//
// Where the file system allows it, the temporary file has no name until the commit (O_TMPFILE),
// so that a process killed while it writes leaves nothing behind; the writer opens it through
// /proc/self/fd. Elsewhere it is created with O_EXCL and mode 0600, named "vlcuttemp" + a unique
// part + the output's extension (".m4a" for ".m4r", whose format writes under that name); the
// commit gives an unnamed file such a name just before it renames it over the output. The
// rename is made durable (base/durable_rename.h).

#include <string>

struct FileParameter;

class TemporaryOutput {
public:
    enum class Naming { unnamed_where_possible, named };

    // Creates the temporary file for the output; throws vl_error when it cannot, and
    // "Can not open {1}." when the output exists and may not be written.
    explicit TemporaryOutput(const FileParameter& output, Naming naming = Naming::unnamed_where_possible);
    // Removes the temporary file unless it was committed.
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    // The name under which the output's writer opens the temporary file.
    const std::string& path() const { return m_path; }
    // The format type to hand the writer when the output gives none: the output's extension,
    // which the unnamed file's path does not show; empty for a named file.
    const std::string& type() const { return m_type; }
    // Whether the temporary file has a name in the folder before the commit.
    bool named() const { return m_file < 0; }

    // Renames the temporary file over the output, with the output's permissions (or the usual
    // ones for a new file); throws vl_error when it cannot, when the output may no longer be
    // written or when its folder moved or went away, and the temporary file is removed.
    void commit();

    // Whether an output goes through a temporary file: a named file that is regular or does not
    // exist yet (not "-", not a device, not SoX's null output).
    static bool suits(const FileParameter& output);

private:
    // Makes an unnamed temporary file; false where the file system or the output's format
    // needs a named one.
    bool create_unnamed(const FileParameter& output);
    void create_named();
    // Throws when the output's folder is no longer found under its path.
    void check_folder() const;

    std::string m_output;        // the output as the user named it
    std::string m_folder_path;   // the output's folder
    std::string m_output_name;   // the output's name in its folder
    std::string m_extension;     // the temporary file's extension
    int m_folder = -1;           // the output's folder, held from the start
    int m_file = -1;             // the unnamed temporary file
    std::string m_name;          // the temporary file's name in the folder, once it has one
    std::string m_path;
    std::string m_type;
    bool m_committed = false;
};
