#pragma once
// Showing a file in the desktop's file manager.

#include <string>

// The file's "file://" URI; characters outside the URI path set (blanks, "#", "%", ...)
// percent-encoded.
std::string file_uri(const std::wstring& path);

// Asks the file manager to show the file selected (org.freedesktop.FileManager1.ShowItems on
// the session bus); when no file manager answers, opens the file's folder with the default
// handler instead. Does not wait; failures leave no trace.
void show_in_file_manager(const std::wstring& path);
