#pragma once
// The program's name and its folders.

#include <string>

// Names the data folder; also used for the application id and the log lines.
inline constexpr wchar_t program_name[] = L"Rud";

// Folder of the running program's file (from /proc/self/exe), without a trailing slash.
std::wstring program_folder();

// Per-user folder of the program: $XDG_DATA_HOME when absolute, else $HOME/.local/share,
// else the passwd home's .local/share, each followed by the program name; the program folder
// when none of these can be had. It is not created here.
std::wstring data_folder();

// Creates the folder and its missing parents, each created one with mode 0700.
// Returns false when the folder does not exist afterwards.
bool create_private_folder(const std::wstring& folder);
