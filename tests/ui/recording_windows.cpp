/*
 * Turns a message log into strings for comparing message order: window name, a colon, and the
 * message as at least four lowercase hex digits.
 */
#include "recording_windows.h"

#include <algorithm>
#include <cstdio>

std::vector<std::string> codes(const MessageLog& log, std::vector<unsigned> skip)
{
    std::vector<std::string> result;
    for (const Received& r : log) {
        if (std::find(skip.begin(), skip.end(), r.message) != skip.end())
            continue;
        char code[16];
        std::snprintf(code, sizeof code, "%04x", r.message);
        result.push_back(r.window + ":" + code);
    }
    return result;
}
