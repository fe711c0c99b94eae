/*
 * Splits the log file into lines and checks that each starts with a "dd/dd hh:mm:ss.mmm" stamp and
 * two spaces. It keeps the text after that head.
 */
#include "support/log_entries.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

std::vector<std::string> read_log_entries(const std::filesystem::path& file)
{
    static const std::regex head(R"(^\d\d/\d\d \d\d:\d\d:\d\d\.\d{3}  )");
    std::vector<std::string> entries;
    std::istringstream lines(read_file(file));
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        // A line without the head fails the test with the line shown, and reading goes on.
        EXPECT_TRUE(std::regex_search(line, match, head)) << line;
        entries.push_back(match.suffix());
    }
    return entries;
}
