#include "account_records/secret.hpp"

#include <ostream>

#include "server_records/json.hpp"

namespace auth_api {

std::ostream& operator<<(std::ostream& out, const Secret& secret) { return out << secret.shown(); }

bool read_json(zorv_server_api::json::Reader& in, Secret& out) {
    // Only a string reaches read_string's body; anything else fails on its kind, never its text.
    std::string text;
    if (!in.read_string(text)) return false;
    out = Secret(std::move(text));
    return true;
}

}  // namespace auth_api
