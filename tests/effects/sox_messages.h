#pragma once
// SoX set up once for the suite, with a message handler that keeps what the effects report.

#include <string>
#include <vector>

// The failure-level messages reported since the last call, oldest first.
std::vector<std::string> take_sox_failures();
