/*
 * Renders an object's members as compact JSON text in the order members_ yields them, with keys
 * and string values going through the shared JSON writer.
 */
#include "zorv_game/net/body.hpp"

#include "server_records/json.hpp"

namespace zorv_game::net::client::erased {

// An object without members gives {}, and a single member leaveCurrentLobby holding true gives
// {"leaveCurrentLobby":true}.
std::string Object::json() const {
    namespace json = zorv_server_api::json;
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : members_) {
        if (!first) out += ',';
        first = false;
        json::write_string(out, key);
        out += ':';
        if (const auto* text = std::get_if<std::string>(&value)) {
            json::write_string(out, *text);
        } else if (const auto* flag = std::get_if<bool>(&value)) {
            out += *flag ? "true" : "false";
        } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
            json::write_i64(out, *number);
        } else {
            out += "{}";
        }
    }
    out += '}';
    return out;
}

}  // namespace zorv_game::net::client::erased
