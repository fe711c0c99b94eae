// Wreckling, the crash reporter: started by cut after a crash with the dump's path.

#include "base/text_convert.h"
#include "platform/shell/folders.h"
#include "wreckling/report_files.h"
#include "wreckling/wreckling_dialog.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(narrow_to_wide(argv[i]));
    // Any other command line ends the program silently, as an empty one does.
    const std::optional<std::wstring> dump_path = accepted_dump_path(arguments, data_folder());
    if (!dump_path)
        return 0;

    gtk_disable_setlocale();
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "Wreckling: cannot open the display\n");
        return 1;
    }
    CWrecklingDlg dialog(*dump_path, WRECKLING_SUPPORT_ADDRESS);
    dialog.DoModal();
    return 0;
}
