/*
 * Makes a P-256 key and a one-day certificate signed by that same key, and hands both back as PEM
 * text ready to be written to files.
 */
#pragma once
// A self-signed certificate for 127.0.0.1, made fresh by each TLS test so no key is ever kept
// in the tree.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace zorv_server::front_test {

struct CertificatePair {
    std::string certificate_pem;
    std::string key_pem;
};

inline CertificatePair make_self_signed_certificate() {
    // Throws, so no later step runs on a null handle, and the unique_ptrs free what was made
    // before it.
    const auto fail = [](const char* step) { throw std::runtime_error(std::string("certificate: ") + step); };
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    if (!key) fail("no key");
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!cert) fail("no certificate");
    // The stored number counts from zero: 2 means X.509 version 3.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Starts a minute back, so a clock slightly behind still finds it valid.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer and subject are the same name, as self-signing needs. Signing comes last because the
    // signature covers the fields set above.
    X509_set_issuer_name(cert.get(), name);
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) fail("not signed");

    const auto pem = [&](auto write) {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
        if (!bio || write(bio.get()) != 1) fail("no PEM");
        char* data = nullptr;
        // data points into the BIO's own memory, so the text is copied before the BIO is freed.
        const long size = BIO_get_mem_data(bio.get(), &data);
        return std::string(data, static_cast<std::size_t>(size));
    };
    CertificatePair pair;
    pair.certificate_pem = pem([&](BIO* bio) { return PEM_write_bio_X509(bio, cert.get()); });
    pair.key_pem = pem([&](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    return pair;
}

}  // namespace zorv_server::front_test
