/*
 * Encrypts byte strings for the current user and opens them again. On Windows both directions pass
 * the bytes to the system's data protection calls and copy the result out of the system's buffer.
 * Elsewhere a 32-byte key lives in a file in the caller's folder, and the bytes are sealed with
 * AES-256-GCM behind a version byte and a nonce. Protecting may create that key; opening needs the
 * one already there. Both directions must build the same additional data, or the tag check fails.
 */
#include "platform/protect.hpp"

#ifdef _WIN32

#include "windows_text.hpp"

#include <dpapi.h>

namespace platform {
namespace {

constexpr wchar_t kDescription[] = L"ZORV session";

// Takes over a buffer the system allocated: copies it out, then wipes it before freeing, so that
// opened text does not linger in the freed block. The blob keeps its old pointer and must not be
// used again.
std::string taken(DATA_BLOB& blob) {
    std::string out(reinterpret_cast<const char*>(blob.pbData), blob.cbData);
    SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    return out;
}

// Borrows the bytes without a copy, so they must outlive the blob. The const is cast away because
// DATA_BLOB has no read-only form.
DATA_BLOB blob_of(std::string_view bytes) {
    return {static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

}  // namespace

// The key is the user's own logon secret, kept by the system; `key_folder` is not used.
std::expected<std::string, std::string> protect_for_user(std::string_view bytes, const std::filesystem::path&) {
    DATA_BLOB in = blob_of(bytes);
    DATA_BLOB out{};
    // The flag makes the call fail where it would otherwise show a prompt.
    if (!CryptProtectData(&in, kDescription, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::unexpected("the bytes could not be protected: " + windows::system_message(GetLastError()));
    return taken(out);
}

std::expected<std::string, std::string> unprotect_for_user(std::string_view bytes, const std::filesystem::path&) {
    if (bytes.empty()) return std::unexpected("the protected text is damaged");
    DATA_BLOB in = blob_of(bytes);
    DATA_BLOB out{};
    // The description stored with the text is not asked for, so there is no second buffer to free.
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::unexpected(std::string("the protected text does not open for this user"));
    return taken(out);
}

}  // namespace platform

#else

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fmt/format.h>

#include "platform/files.hpp"
#include "platform/private_folder.hpp"

namespace platform {
namespace {

// First byte of the sealed text. Opening refuses another value, so a change of layout needs a new
// number.
constexpr unsigned char kVersion = 1;
constexpr std::size_t kKeySize = 32;
// The length OpenSSL assumes for GCM; another one would have to be set on the context first.
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr const char* kKeyFile = "user.key";

using Key = std::array<unsigned char, kKeySize>;
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Reads errno, so call it before anything else can change it.
std::string os_error(const std::string& what) { return what + ": " + std::strerror(errno); }

// The key file as it must be: a regular file of this user, closed to others, 32 bytes. Read as
// any file from outside is, so a named pipe or a device put in its place is refused at once.
std::expected<Key, std::string> read_key(const std::filesystem::path& path) {
    auto bytes = read_private_file(path, kKeySize);
    if (!bytes)
        return std::unexpected(fmt::format("the protection key {} cannot be read: {}", path.string(), bytes.error()));
    Key key{};
    const bool whole = bytes->size() == kKeySize;
    if (whole) std::memcpy(key.data(), bytes->data(), kKeySize);
    // Wiped before either return, so a key of the wrong length is cleared too. A plain memset here
    // could be optimised away.
    OPENSSL_cleanse(bytes->data(), bytes->size());
    if (!whole) return std::unexpected("the protection key is damaged");
    return key;
}

std::expected<Key, std::string> create_key(const std::filesystem::path& path) {
    Key key{};
    if (RAND_bytes(key.data(), static_cast<int>(kKeySize)) != 1) return std::unexpected("no random bytes for a key");
    // O_EXCL fails if the name exists in any form, even as a dangling link, so an existing key is
    // not overwritten. The umask can narrow 0600 but not widen it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return read_key(path);  // made meanwhile by another window
        return std::unexpected(os_error("the protection key cannot be created"));
    }
    // A short write counts as failure. The key must reach the disk before use, since text sealed
    // with a key lost in a crash could not be opened again.
    const bool written = ::write(fd, key.data(), kKeySize) == static_cast<ssize_t>(kKeySize) && ::fsync(fd) == 0;
    ::close(fd);
    // Removing the partial file lets a later call create the key afresh.
    if (!written) {
        ::unlink(path.c_str());
        return std::unexpected("the protection key cannot be written");
    }
    return key;
}

// With `create` false a missing key is an error from read_key: a new key could not open text
// sealed with an old one.
std::expected<Key, std::string> key_in(const std::filesystem::path& folder, bool create) {
    if (auto ok = make_private_folder(folder, folder.parent_path()); !ok) return std::unexpected(ok.error().reason);
    const auto path = folder / kKeyFile;
    if (create) {
        struct stat info {};
        // lstat sees a dangling link as present, so it goes to read_key, as do errors other than
        // ENOENT.
        if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) return create_key(path);
    }
    return read_key(path);
}

// Ties the text to this computer and this user.
std::string additional_data() {
    std::string data = "zorv protected v1";
    // The zero bytes keep the fields apart: prefix, machine id, user id.
    data += '\0';
    // An unreadable id leaves the field empty, and text sealed that way opens only while it stays
    // so.
    if (auto id = read_file("/etc/machine-id", 4096)) data += *id;
    data += '\0';
    data += std::to_string(::getuid());
    return data;
}

}  // namespace

std::expected<std::string, std::string> protect_for_user(std::string_view bytes,
                                                         const std::filesystem::path& key_folder) {
    auto key = key_in(key_folder, true);
    if (!key) return std::unexpected(key.error());
    // Version, nonce, ciphertext and tag: 100 bytes give 1 + 12 + 100 + 16 = 129, and empty input
    // gives 29.
    std::string out(1 + kNonceSize + bytes.size() + kTagSize, '\0');
    auto* raw = reinterpret_cast<unsigned char*>(out.data());
    raw[0] = kVersion;
    unsigned char* nonce = raw + 1;
    // A fresh nonce for each call, because GCM loses its protection when one repeats under the
    // same key.
    if (RAND_bytes(nonce, static_cast<int>(kNonceSize)) != 1) return std::unexpected("no random bytes for a nonce");
    const std::string aad = additional_data();
    Cipher ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int n = 0;
    // The order matters: additional data goes in with a null output before the text, and the tag
    // exists only after the final step.
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->data(), nonce) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(aad.data()),
                          static_cast<int>(aad.size())) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nonce + kNonceSize, &n, reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), nonce + kNonceSize + n, &n) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                            nonce + kNonceSize + bytes.size()) == 1;
    if (!ok) return std::unexpected("the bytes could not be protected");
    return out;
}

std::expected<std::string, std::string> unprotect_for_user(std::string_view bytes,
                                                           const std::filesystem::path& key_folder) {
    // 29 bytes is the sealed form of empty input. The size test comes first so that bytes[0]
    // exists and the subtraction for `length` cannot wrap.
    if (bytes.size() < 1 + kNonceSize + kTagSize || static_cast<unsigned char>(bytes[0]) != kVersion) {
        return std::unexpected("the protected text is damaged");
    }
    auto key = key_in(key_folder, false);
    if (!key) return std::unexpected(key.error());
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* nonce = raw + 1;
    const std::size_t length = bytes.size() - 1 - kNonceSize - kTagSize;
    std::array<unsigned char, kTagSize> tag{};
    // Copied because the control call takes a pointer to non-const.
    std::memcpy(tag.data(), nonce + kNonceSize + length, kTagSize);
    std::string out(length, '\0');
    const std::string aad = additional_data();
    Cipher ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int n = 0;
    // The final step compares the tag, so `out` is unproven until then and is dropped on failure.
    // A changed byte, another key or another user id all end in the same error.
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->data(), nonce) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(aad.data()),
                          static_cast<int>(aad.size())) == 1 &&
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n, nonce + kNonceSize,
                          static_cast<int>(length)) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &n) == 1;
    if (!ok) return std::unexpected("the protected text does not open with this user's key");
    return out;
}

}  // namespace platform

#endif
