// Renders the five robots the program carries as pictures and writes them as PNG files:
//   robot_sprites FOLDER     writes punch.png, cannon.png, air.png, sword.png and push.png
// The files in zorv_art/data/robots/ are made this way and compiled into the library.

#include <cstdio>
#include <string>
#include <vector>

#include "png_write.hpp"
#include "stored_robots.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: robot_sprites FOLDER\n");
        return 2;
    }
    for (const stored_robots::Stored& s : stored_robots::kStored) {
        const std::vector<std::uint8_t> bytes = png_write::encode(s.rig().model(), s.ancillary);
        const std::string path = std::string(argv[1]) + "/" + std::string(s.file);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        const bool written = file && !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if ((file && std::fclose(file) != 0) || !written) {
            std::fprintf(stderr, "%s could not be written\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
