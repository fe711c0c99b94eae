#pragma once
// Running tools from tests: an argument vector, never a shell string.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ProcessResult {
    int exit_code = -1;   // exit status, or 128 + signal number
    std::string output;   // standard output
    bool timed_out = false;
};

// Bounds for a run of a program that may misbehave.
struct ProcessLimits {
    std::uint64_t file_size = 0;   // bytes a file may grow to (writes past it fail: SIGXFSZ is ignored); 0: any
    double seconds = 240;          // run time after which the program is killed (SIGKILL) and the test fails; 0: any
    bool capture_errors = false;   // standard error goes into the output too
};

// Runs the program (looked up on PATH) with its arguments; standard error goes to the test's.
ProcessResult run_process(const std::vector<std::string>& argv);
ProcessResult run_process(const std::vector<std::string>& argv, const ProcessLimits& limits);

// Runs the program and fails the current test when it does not exit with 0.
std::string run_checked(const std::vector<std::string>& argv);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);
