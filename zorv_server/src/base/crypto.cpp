/*
 * Wraps libsodium for password hashes, random tokens, token digests and ids. The functions that
 * call the library run ready() first, so no start-up order is asked of callers. Password hashes
 * carry their own random salt and must be checked with verify_password, while token_hash gives the
 * same digest for the same token and can be compared directly.
 */
#include "zorv_server/base/crypto.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "engine/check.hpp"

namespace zorv_server {

namespace {

void ready() {
    static std::once_flag once;
    // sodium_init returns 0 the first time and 1 when the library already runs, so both count as
    // success.
    std::call_once(once, [] { engine::ensure(sodium_init() >= 0, "libsodium could not start"); });
}

}  // namespace

std::string hash_password(std::string_view password) {
    ready();
    std::array<char, crypto_pwhash_STRBYTES> out{};
    // Fails only when the machine cannot give the memory, which no request can mend.
    engine::ensure(crypto_pwhash_str(out.data(), password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                 crypto_pwhash_MEMLIMIT_INTERACTIVE) == 0,
               "password hashing ran out of memory");
    return out.data();
}

bool verify_password(std::string_view hash, std::string_view password) {
    ready();
    // Leaves room for the closing zero: copy adds none, and the zero-filled array supplies it.
    if (hash.size() >= crypto_pwhash_STRBYTES) return false;
    std::array<char, crypto_pwhash_STRBYTES> text{};
    hash.copy(text.data(), hash.size());
    return crypto_pwhash_str_verify(text.data(), password.data(), password.size()) == 0;
}

const std::string& decoy_password_hash() {
    // Made on the first call and kept for the process; threads that arrive meanwhile wait for the
    // static's initialisation.
    static const std::string hash = [] {
        std::array<unsigned char, 32> random{};
        ready();
        randombytes_buf(random.data(), random.size());
        return hash_password(std::string_view(reinterpret_cast<const char*>(random.data()), random.size()));
    }();
    return hash;
}

std::string random_token() {
    ready();
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    // 32 bytes become 43 characters without padding, plus the closing zero.
    std::array<char, 64> text{};
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return text.data();
}

bool token_shaped(std::string_view token) {
    return !token.empty() && token.size() <= 128 && std::all_of(token.begin(), token.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

std::string token_hash(std::string_view token) {
    ready();
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(token.data()), token.size());
    // Two digits a byte and a closing zero: 65 characters.
    std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    return hex.data();
}

std::string new_id() {
    ready();
    std::array<unsigned char, 16> b{};
    randombytes_buf(b.data(), b.size());
    // The high half of byte 6 becomes 4, the mark of a random UUID: 0xAB turns into 0x4B.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    // The top two bits become 10, the standard variant: 0xFF turns into 0xBF.
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    std::array<char, 33> hex{};
    sodium_bin2hex(hex.data(), hex.size(), b.data(), b.size());
    const std::string_view h(hex.data(), 32);
    std::string id;
    id.reserve(36);
    // Groups of 8, 4, 4, 4 and 12 digits with four dashes make the 36 characters reserved.
    id.append(h.substr(0, 8)).append("-").append(h.substr(8, 4)).append("-").append(h.substr(12, 4)).append("-");
    id.append(h.substr(16, 4)).append("-").append(h.substr(20, 12));
    return id;
}

}  // namespace zorv_server
