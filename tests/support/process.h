#pragma once
// Running tools from tests: an argument vector, never a shell string.

#include <filesystem>
#include <string>
#include <vector>

struct ProcessResult {
    int exit_code = -1;   // exit status, or 128 + signal number
    std::string output;   // standard output
};

// Runs the program (looked up on PATH) with its arguments; standard error goes to the test's.
ProcessResult run_process(const std::vector<std::string>& argv);

// Runs the program and fails the current test when it does not exit with 0.
std::string run_checked(const std::vector<std::string>& argv);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);
