#pragma once
// The certificate authorities the system trusts, for OpenSSL, and on Windows OpenSSL kept from
// the paths it was built with. Those name folders of the machine that built it ("\root\..."),
// which on a player's machine any user may create: a configuration file planted there could
// load code into the game, and a certificate file planted there would be trusted.

typedef struct x509_store_st X509_STORE;

namespace platform {

// Linux: OpenSSL's default paths (the system's bundle and folder). Windows: every certificate
// of the current user's "ROOT" store (which includes the machine's), and no file OpenSSL would
// find by itself. Certificates OpenSSL cannot read are skipped.
void add_system_roots(X509_STORE* store);

// Windows: from here on OpenSSL reads no configuration file, neither its built-in one nor
// OPENSSL_CONF's. Call it first in the program, before anything else uses OpenSSL. Elsewhere
// nothing.
void skip_openssl_config();

}  // namespace platform
