// draw_art OUTPUT_FOLDER: draws every picture of the pages and writes it there as NAME.png.

#include <exception>
#include <filesystem>
#include <iostream>

#include "tools/draw_art/pictures.h"

int main(int argc, char** argv)
{
    // Exit code 2 means wrong arguments; 1 means a missing folder or a picture that failed.
    if (argc != 2) {
        std::cerr << "usage: draw_art OUTPUT_FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    if (!std::filesystem::is_directory(folder)) {
        std::cerr << "draw_art: " << folder.string() << " is not a folder\n";
        return 1;
    }
    // The first exception ends the run, and the pictures written before it stay in the folder.
    try {
        for (const auto& entry : art::all_pictures())
            entry.draw().save_png(folder / (entry.name + ".png"));
    } catch (const std::exception& error) {
        std::cerr << "draw_art: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
