#pragma once
// What the crash log tests read back: the files a folder holds, and a file's lines.

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace zorv_game::test_support {

// None when the folder is missing.
inline std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) found.push_back(entry.path());
    return found;
}

inline std::vector<std::string> lines_of(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace zorv_game::test_support
