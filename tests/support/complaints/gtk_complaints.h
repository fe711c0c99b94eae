#pragma once
// GTK's and GLib's complaints fail the test in which they came: every critical message, and
// the warnings of GTK, GDK, GdkPixbuf and GLib. Linked into every test program: those that the
// test program itself logs are recorded while a test runs and fail it at its end; those of a
// program that a test started are read from the program's output.

#include <filesystem>
#include <string>
#include <vector>

// The lines of a program's output that are such complaints ("(cut:42): Gtk-CRITICAL **: ...").
std::vector<std::string> gtk_complaints_in(const std::string& output);

// Fails the current test for each complaint in the file of a program's output, named with the
// program; nothing when there is no such file.
void expect_no_gtk_complaints(const std::filesystem::path& output, const std::string& program);
