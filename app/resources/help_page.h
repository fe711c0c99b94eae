#pragma once
// The program's own help page: the resource HELP, a page for the web browser. It is written
// into the data folder as one file that needs nothing beside it: every picture it names
// ("res-vl:NAME.png", in an img or a style) is put in as a data address, and the text of each
// <code class="data-folder"> element becomes the data folder's path.

#include <optional>
#include <string>

// The help page as it is written for the data folder.
std::optional<std::string> help_page_for(const std::wstring& data_folder);

// Writes the help page as "help.html" into the data folder, replacing an older one whole, and
// returns its path. Nothing when the page is missing or the file cannot be written; the reason
// goes to the log.
std::optional<std::wstring> write_help_page(const std::wstring& data_folder);
