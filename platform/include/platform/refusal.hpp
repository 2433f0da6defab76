#pragma once
// Why a folder or file meant for secrets cannot be used, said for the log and for the player,
// with what this user can run to set it right.

#include <filesystem>
#include <string>

namespace platform {

struct Refusal {
    std::string reason;  // names the path and what is wrong with it
    std::string fix;     // a command, like "chmod 700 /home/ann/.local/share/ZORV"; empty when none will do
    friend bool operator==(const Refusal&, const Refusal&) = default;
};

// The path as one word of a shell command: as it is when that is safe, else in single quotes (on
// Windows double quotes).
std::string shell_word(const std::filesystem::path& path);

}  // namespace platform
