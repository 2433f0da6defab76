#pragma once
// Which server the game talks to, and the small text files a build ships beside its program.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zorv_game/net/client.hpp"

namespace zorv_game::net::install {

// ZORV_SERVER when set and UTF-8 (untrimmed, empty included), else "server.txt", else
// "http://127.0.0.1:9008". The overload reads "server.txt" from `folder`.
std::string server_url();
std::string server_url(const std::filesystem::path& folder);

// The file beside the running program, read as UTF-8 and trimmed of white space; none when it
// is missing, unreadable, not UTF-8 or blank. The overload reads from `folder`.
std::optional<std::string> bundle_text(std::string_view name);
std::optional<std::string> bundle_text(const std::filesystem::path& folder, std::string_view name);

// The shell's arguments for the update script at `script_path`: the fixed flags, then the
// command "Start-Sleep -Seconds 1; & '<path>'" (each ' doubled) as base64 of its UTF-16LE
// text, so the path is never spliced into a command line.
std::vector<std::string> installer_arguments(const std::string& script_path);

struct UpdateSettings {
    client::ClientSettings client;  // its time-out and trust anchor apply to the downloads
    std::string public_key_pem;     // empty: no key, and every update fails closed
    // Starts exactly the verified bytes; true once the process has started.
    std::function<bool(std::string_view script)> launcher;
};

// Downloads "/downloads/zorv/install.ps1" and its detached signature "install.ps1.sig" (64
// raw bytes) without a token, checks the Ed25519 signature over the script's exact bytes
// against the build's key, and hands those bytes to the launcher. False at the first step
// that fails. The overload is for tests: their key, settings and launcher.
bool start_update(std::string_view base_url);
bool start_update(std::string_view base_url, const UpdateSettings& settings);

}  // namespace zorv_game::net::install
