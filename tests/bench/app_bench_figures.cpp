/*
 * Holds the timing and reporting helpers of the benchmark: polling a condition against a deadline,
 * seconds between clock points, medians, and formatting runs and the result table.
 */
#include "app_bench_figures.h"

#include <algorithm>
#include <cstdio>
#include <thread>

double seconds_between(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The condition is always tried at least once, even with a zero bound. It is re-polled every 2 ms,
// and the returned time is taken just after it held.
std::optional<Clock::time_point> first_seen(const std::function<bool()>& condition, std::chrono::milliseconds bound)
{
    const Clock::time_point deadline = Clock::now() + bound;
    for (;;) {
        if (condition())
            return Clock::now();
        if (Clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

double median(std::vector<double> figures)
{
    if (figures.empty())
        return 0;
    std::sort(figures.begin(), figures.end());
    const std::size_t middle = figures.size() / 2;
    // An even count averages the middle two, e.g. {3,1,2,4} sorts to 1,2,3,4 and gives (2+3)/2 =
    // 2.5.
    return figures.size() % 2 ? figures[middle] : (figures[middle - 1] + figures[middle]) / 2;
}

std::string with_unit(double value, const std::string& unit)
{
    char text[64];
    // Megabytes print with one decimal place; every other unit prints with three.
    std::snprintf(text, sizeof text, unit == "MB" ? "%.1f %s" : "%.3f %s", value, unit.c_str());
    return text;
}

void print_runs(const std::string& what, const std::vector<double>& figures, const std::string& unit)
{
    std::printf("  %-34s", what.c_str());
    for (const double figure : figures)
        std::printf(" %s,", with_unit(figure, unit).c_str());
    std::printf(" median %s\n", with_unit(median(figures), unit).c_str());
}

void print_table(const std::vector<Row>& rows)
{
    const char* format = "%-44s %-12s %-24s %-8s %-12s %s\n";
    std::printf(format, "figure", "cut", "peer", "ratio", "target", "met");
    for (const Row& row : rows) {
        char ratio[32] = "-";
        if (row.ratio)
            std::snprintf(ratio, sizeof ratio, "%.3f", *row.ratio);
        // An unset `met` prints "-" instead of a verdict.
        const char* met = !row.met ? "-" : *row.met ? "met" : "not met";
        std::printf(format, row.figure.c_str(), row.ours.c_str(), row.peer.c_str(), ratio, row.target.c_str(), met);
    }
}
