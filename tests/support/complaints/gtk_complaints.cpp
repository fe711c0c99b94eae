#include "support/complaints/gtk_complaints.h"

#include "support/process.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <sstream>
#include <string_view>

namespace {

// Warnings count from these domains only; criticals from every domain.
constexpr std::array<std::string_view, 5> warning_domains = {"Gtk", "Gdk", "GdkPixbuf", "GLib", "GLib-GObject"};

bool is_complaint(GLogLevelFlags level, std::string_view domain)
{
    if (level & G_LOG_LEVEL_CRITICAL)
        return true;
    if (!(level & G_LOG_LEVEL_WARNING))
        return false;
    for (std::string_view counted : warning_domains)
        if (domain == counted)
            return true;
    return false;
}

// What the test program logged since the last test ended; written from any thread.
std::mutex logged_lock;
std::vector<std::string> logged;

// Records the complaints among the messages, then writes every message as GLib does.
GLogWriterOutput record_complaints(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer)
{
    std::string domain;
    std::string message;
    for (gsize i = 0; i < count; ++i) {
        const std::string_view key = fields[i].key;
        const auto* value = static_cast<const char*>(fields[i].value);
        // A length of -1: a text ended by a null character.
        const std::string text = fields[i].length < 0 ? std::string(value) : std::string(value, fields[i].length);
        if (key == "GLIB_DOMAIN")
            domain = text;
        else if (key == "MESSAGE")
            message = text;
    }
    if (is_complaint(level, domain)) {
        const std::lock_guard lock(logged_lock);
        logged.push_back(domain + (level & G_LOG_LEVEL_CRITICAL ? "-CRITICAL: " : "-WARNING: ") + message);
    }
    return g_log_writer_default(level, fields, count, nullptr);
}

// Fails each test at its end for what was logged while it ran (or before it, outside any test).
// OnTestEnd reaches the listeners last added first: the failure is counted before the result
// is printed.
class FailOnComplaints : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override
    {
        std::vector<std::string> complaints;
        {
            const std::lock_guard lock(logged_lock);
            complaints.swap(logged);
        }
        for (const std::string& complaint : complaints)
            ADD_FAILURE() << "GTK or GLib complained: " << complaint;
    }
};

[[maybe_unused]] const bool installed = [] {
    g_log_set_writer_func(record_complaints, nullptr, nullptr);
    testing::UnitTest::GetInstance()->listeners().Append(new FailOnComplaints);
    return true;
}();

}  // namespace

std::vector<std::string> gtk_complaints_in(const std::string& output)
{
    std::vector<std::string> complaints;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        bool counted = line.find("CRITICAL **") != std::string::npos;
        for (std::string_view domain : warning_domains)
            counted = counted || line.find(std::string(" ").append(domain).append("-WARNING **")) != std::string::npos;
        if (counted)
            complaints.push_back(line);
    }
    return complaints;
}

void expect_no_gtk_complaints(const std::filesystem::path& output, const std::string& program)
{
    if (!std::filesystem::exists(output))
        return;
    for (const std::string& complaint : gtk_complaints_in(read_file(output)))
        ADD_FAILURE() << program << " complained: " << complaint;
}
