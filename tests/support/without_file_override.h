#pragma once
// Root reads and writes any file whatever its mode. A test of a file or folder that cannot be
// read or written takes that power away, so that it holds for root as it does for a user.

#include <string>
#include <vector>

// The words in front of a command line that run the program without that power (setpriv
// dropping it from the bounding set); none when the test does not run as root.
std::vector<std::string> without_file_override_command();

// While it lives, the calling thread has that power off in its effective set; the destructor
// turns it on again as it was.
class WithoutFileOverride {
public:
    WithoutFileOverride();
    ~WithoutFileOverride();
    WithoutFileOverride(const WithoutFileOverride&) = delete;
    WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;

private:
    unsigned m_effective = 0;
};
