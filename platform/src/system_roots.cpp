#include "platform/system_roots.hpp"

#ifdef _WIN32
#include <windows.h>
#include <wincrypt.h>

#include <openssl/crypto.h>
#endif

#include <openssl/x509.h>

namespace platform {

void add_system_roots(X509_STORE* store) {
#ifdef _WIN32
    HCERTSTORE roots = CertOpenSystemStoreW(0, L"ROOT");
    if (!roots) return;
    PCCERT_CONTEXT certificate = nullptr;
    while ((certificate = CertEnumCertificatesInStore(roots, certificate)) != nullptr) {
        const unsigned char* bytes = certificate->pbCertEncoded;
        if (X509* x509 = d2i_X509(nullptr, &bytes, static_cast<long>(certificate->cbCertEncoded))) {
            (void)X509_STORE_add_cert(store, x509);  // a duplicate is refused, and harmless
            X509_free(x509);
        }
    }
    CertCloseStore(roots, 0);
#else
    (void)X509_STORE_set_default_paths(store);  // a missing bundle leaves the store empty
#endif
}

void skip_openssl_config() {
#ifdef _WIN32
    // The one configuration load of the process, done now as "none".
    (void)OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
#endif
}

}  // namespace platform
