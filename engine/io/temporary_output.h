#pragma once
// An edit writes its output through a private temporary file beside the real output and
// renames it over the output only when the task succeeded, so a stopped or failed edit never
// damages an existing file; the rename is made durable (base/durable_rename.h). The temporary file is created with O_EXCL and mode 0600, named
// "vlcuttemp" + a unique part + the output's extension (".m4a" for ".m4r", whose format writes
// under that name).

#include <string>

struct FileParameter;

class TemporaryOutput {
public:
    // Creates the temporary file for the output path; throws vl_error when it cannot, and
    // "Can not open {1}." when the output exists and may not be written.
    explicit TemporaryOutput(const std::string& output_path);
    // Removes the temporary file unless it was committed.
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    const std::string& path() const { return m_path; }

    // Renames the temporary file over the output, with the output's permissions (or the usual
    // ones for a new file); throws vl_error when it cannot or the output may no longer be
    // written, and the temporary file is removed.
    void commit();

    // Whether an output goes through a temporary file: a named file that is regular or does not
    // exist yet (not "-", not a device, not SoX's null output).
    static bool suits(const FileParameter& output);

private:
    std::string m_output;
    std::string m_path;
    bool m_committed = false;
};
