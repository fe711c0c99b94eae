#pragma once
// Timing and the table that app_bench prints: a clock, polling at a fine grain (the time
// measured is when the condition was first seen), medians, and rows of figures with their
// peers, ratios and targets.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point from, Clock::time_point to);

// Polls the condition every 2 ms until it holds; when it first held, or none after the bound.
std::optional<Clock::time_point> first_seen(const std::function<bool()>& condition,
                                            std::chrono::milliseconds bound = std::chrono::minutes(2));

// The median of the figures; 0 when there are none.
double median(std::vector<double> figures);

// Prints one run's figure, e.g. "  cut start 1: mapped 0.112 s, painted 0.131 s".
void print_runs(const std::string& what, const std::vector<double>& figures, const std::string& unit);

struct Row {
    std::string figure;
    std::string ours;              // e.g. "0.131 s"
    std::string peer;              // e.g. "sox 0.009 s", or "-"
    std::optional<double> ratio;   // ours / peer
    std::string target;            // e.g. "< 0.25 s", or "-"
    std::optional<bool> met;       // none when there is no target or no peer to compare with
};

void print_table(const std::vector<Row>& rows);

std::string with_unit(double value, const std::string& unit);
