#pragma once
// Windows only: the system's common open-file and save-file dialogs.
#ifdef _WIN32

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

struct FileDialog {
    bool save = false;
    std::string title;
    std::filesystem::path folder;  // empty: the dialog's own choice
    std::string proposed_name;     // saves only
    std::string filter_name;       // "ZORV settings"
    std::string filter_pattern;    // "*.json"
};

// Shows the dialog on the calling thread and waits for it: the chosen path, none when closed,
// or the system's sentence. A save asks before it replaces a file; an open takes only a file
// that exists.
std::expected<std::optional<std::filesystem::path>, std::string> common_file_dialog(const FileDialog& dialog);

}  // namespace platform

#endif
