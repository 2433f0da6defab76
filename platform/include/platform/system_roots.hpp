#pragma once
// The certificate authorities the system trusts, for OpenSSL. OpenSSL finds them itself through
// its default paths on Linux; on Windows they live in the system's certificate store instead.

typedef struct x509_store_st X509_STORE;

namespace platform {

// Windows: adds every certificate of the current user's "ROOT" store (which includes the
// machine's) to `store`. Elsewhere nothing. Certificates OpenSSL cannot read are skipped.
void add_system_roots(X509_STORE* store);

}  // namespace platform
