#pragma once
// What the program wrote into one of its settings files.

#include <filesystem>
#include <string>

// The file's text: the program writes UTF-16LE with a byte-order mark, of ASCII characters,
// lines ending in CR LF.
std::string settings_text(const std::filesystem::path& file);
