// The update script's signature check: what verifies and every way it must not.

#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <string>

#include "platform/signature.hpp"

namespace {

// The signature is raw bytes held in a string and may contain zeros.
struct Pair {
    std::string public_pem;
    std::string signature;
};

// A throwaway key of `type`, its public PEM and its signature over `message`.
Pair signed_by(const char* type, std::string_view message) {
    // The 2048 is the key size for RSA; ED25519 takes no such argument.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, type, 2048), EVP_PKEY_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_PUBKEY(bio.get(), key.get());
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // Copied here, because `data` points into memory that the BIO owns and frees on return.
    Pair pair{std::string(data, static_cast<std::size_t>(size)), {}};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::size_t length = 0;
    // Ed25519 does its own hashing, and OpenSSL wants no digest named for it.
    const EVP_MD* digest = std::string_view(type) == "ED25519" ? nullptr : EVP_sha256();
    EVP_DigestSignInit(ctx.get(), nullptr, digest, nullptr, key.get());
    auto bytes = reinterpret_cast<const unsigned char*>(message.data());
    // Without a buffer the call only reports the room needed: 64 bytes for Ed25519. The second
    // call signs and sets the true length, to which the string is then cut.
    EVP_DigestSign(ctx.get(), nullptr, &length, bytes, message.size());
    pair.signature.resize(length);
    EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(pair.signature.data()), &length, bytes, message.size());
    pair.signature.resize(length);
    return pair;
}

TEST(VerifyEd25519, OnlyTheExactBytesUnderTheRightKey) {
    const std::string script = "Write-Host 'install'\r\n";
    const Pair good = signed_by("ED25519", script);
    // The same text under a second key, so its public key is valid but does not belong to the
    // first signature.
    const Pair other = signed_by("ED25519", script);
    ASSERT_EQ(good.signature.size(), 64u);
    EXPECT_TRUE(platform::verify_ed25519(script, good.signature, good.public_pem));

    std::string changed = script;
    // One bit: the "t" of "Write" becomes "u".
    changed[3] ^= 1;
    std::string bad_signature = good.signature;
    bad_signature[10] ^= 1;
    struct Case { std::string message, signature, key; };
    // Each row spoils one thing and leaves the other two good, so a refusal points at that part.
    // Lengths 63 and 65 stand on both sides of the valid 64.
    const Case refused[] = {
        {changed, good.signature, good.public_pem},
        {script, bad_signature, good.public_pem},
        {script, good.signature.substr(0, 63), good.public_pem},
        {script, good.signature + "x", good.public_pem},
        {script, "", good.public_pem},
        {script, good.signature, other.public_pem},
        {script, good.signature, ""},
        {script, good.signature, "-----BEGIN PUBLIC KEY-----\nnope\n-----END PUBLIC KEY-----\n"},
    };
    for (const auto& c : refused) EXPECT_FALSE(platform::verify_ed25519(c.message, c.signature, c.key));
    // Another algorithm's key is not accepted even with its own valid signature.
    const Pair rsa = signed_by("RSA", script);
    // Cut to 64 bytes, so that the length alone cannot be the reason for the refusal.
    EXPECT_FALSE(platform::verify_ed25519(script, rsa.signature.substr(0, 64), rsa.public_pem));
}

}  // namespace
