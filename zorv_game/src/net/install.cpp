/*
 * Finds the server address and starts updates. The address comes from ZORV_SERVER, then from
 * server.txt beside the program, then from the built-in default. An update fetches the install
 * script and its signature, checks one against the other with the public key, and only then passes
 * the script to the launcher; a failure at any step ends it with false.
 */
#include "zorv_game/net/install.hpp"

#include <openssl/evp.h>

#include <cstdlib>

#include "net/update_key.hpp"
#include "platform/files.hpp"
#include "platform/installer.hpp"
#include "platform/paths.hpp"
#include "platform/signature.hpp"
#include "zorv_game/unicode.hpp"

namespace zorv_game::net::install {
namespace {

constexpr std::string_view kDefaultServer = "http://127.0.0.1:9008";

// The files beside the program hold one short line each.
constexpr std::size_t kBundleTextCap = 4096;

std::string from_environment_or(std::optional<std::string> file) {
    // A value that isn't UTF-8 counts as unset, and the choice moves on to the file.
    if (const char* value = std::getenv("ZORV_SERVER"); value && unicode::is_utf8(value)) return value;
    if (file) return std::move(*file);
    return std::string(kDefaultServer);
}

}  // namespace

std::string server_url() { return from_environment_or(bundle_text("server.txt")); }

std::string server_url(const std::filesystem::path& folder) {
    return from_environment_or(bundle_text(folder, "server.txt"));
}

std::optional<std::string> bundle_text(std::string_view name) {
    const auto program = platform::executable_path();
    if (!program || !program->has_parent_path()) return std::nullopt;
    return bundle_text(program->parent_path(), name);
}

std::optional<std::string> bundle_text(const std::filesystem::path& folder, std::string_view name) {
    auto text = platform::read_file(folder / name, kBundleTextCap);
    if (!text || !unicode::is_utf8(*text)) return std::nullopt;
    const std::string_view trimmed = unicode::trim(*text);
    // A file of nothing but whitespace counts as missing, so server_url falls back to its default
    // instead of an empty address.
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

}  // namespace zorv_game::net::install

namespace zorv_game::net::install {
namespace {

std::string base64(std::string_view bytes) {
    // Base64 turns each started group of 3 bytes into 4 characters: 5 bytes need 8, plus 1 for the
    // NUL. EVP_EncodeBlock returns the length without that NUL, so the resize below cuts it off.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');  // and the block's closing NUL
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

}  // namespace

std::vector<std::string> installer_arguments(const std::string& script_path) {
    std::string quoted;
    // Inside a single-quoted PowerShell string a quote is written twice, so it's.ps1 becomes
    // it''s.ps1 and doesn't end the string early.
    for (const char c : script_path) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    const std::u16string command = unicode::to_utf16("Start-Sleep -Seconds 1; & '" + quoted + "'");
    std::string little_endian;
    for (const char16_t unit : command) {
        // PowerShell expects -EncodedCommand to be base64 over UTF-16 with the low byte first, so
        // S, 0x0053, is written as 53 then 00 whatever the machine's byte order.
        little_endian += static_cast<char>(unit & 0xFF);
        little_endian += static_cast<char>(unit >> 8);
    }
    return {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-EncodedCommand", base64(little_endian)};
}

bool start_update(std::string_view base_url) {
    UpdateSettings settings;
    settings.public_key_pem = std::string(kUpdatePublicKey);
    settings.launcher = [](std::string_view script) { return platform::launch_installer(script, installer_arguments); };
    return start_update(base_url, settings);
}

bool start_update(std::string_view base_url, const UpdateSettings& settings) {
    const auto script = client::fetch_bytes(base_url, "/downloads/zorv/install.ps1", settings.client);
    if (!script) return false;
    const auto signature = client::fetch_bytes(base_url, "/downloads/zorv/install.ps1.sig", settings.client);
    if (!signature) return false;
    // Must stay ahead of the launch: the script and its signature come from the same server, and
    // only the key is supplied by the settings.
    if (!platform::verify_ed25519(*script, *signature, settings.public_key_pem)) return false;
    return settings.launcher && settings.launcher(*script);  // exactly the bytes that verified
}

}  // namespace zorv_game::net::install
