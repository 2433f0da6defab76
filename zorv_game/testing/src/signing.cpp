/*
 * Makes an Ed25519 key pair as PEM text and signs messages with it. make_signing_key writes both
 * halves through memory BIOs, and sign parses the private text again on each call, so no OpenSSL
 * handle outlives the function that made it. A failed key generation, key parse or signature
 * throws std::runtime_error.
 */
#include "zorv_game/testing/signing.hpp"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <stdexcept>

#include "certificate.hpp"

namespace zorv_game::testing {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

}  // namespace

SigningKey make_signing_key() {
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free);
    if (!key) throw std::runtime_error("no Ed25519 key");
    SigningKey pair;
    Bio pub(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_PUBKEY(pub.get(), key.get());
    pair.public_pem = memory_bio_text(pub.get());
    Bio priv(BIO_new(BIO_s_mem()), BIO_free);
    // With no cipher and no passphrase the key is written unencrypted, so sign can read it back
    // without a password callback.
    PEM_write_bio_PrivateKey(priv.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    pair.private_pem = memory_bio_text(priv.get());
    return pair;
}

std::string SigningKey::sign(std::string_view message) const {
    Bio bio(BIO_new_mem_buf(private_pem.data(), static_cast<int>(private_pem.size())), BIO_free);
    Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::string signature(64, '\0');
    std::size_t length = signature.size();
    // Ed25519 does its own hashing, so the digest stays null and the message goes through one
    // call. length enters as the 64-byte capacity and leaves as the bytes written.
    if (!key || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
        throw std::runtime_error("signing failed");
    }
    signature.resize(length);
    return signature;
}

}  // namespace zorv_game::testing
