#pragma once
// A token or password held in a record. Printing it, through fmt or a stream, shows only
// whether a value is there, so no log line, error or dump can carry it; the network client
// takes the text with reveal().

#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "server_records/json_fwd.hpp"

namespace auth_api {

class Secret {
public:
    Secret() = default;
    explicit Secret(std::string value) : value_(std::move(value)) {}

    // The text itself, for the request that must carry it.
    const std::string& reveal() const { return value_; }
    bool empty() const { return value_.empty(); }

    // "<redacted>", or "<empty>" for an empty text.
    std::string_view shown() const { return value_.empty() ? "<empty>" : "<redacted>"; }

    friend bool operator==(const Secret&, const Secret&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Secret& secret);

private:
    std::string value_;
};

// A JSON string; the text is never quoted in a read error.
bool read_json(zorv_server_api::json::Reader& in, Secret& out);

}  // namespace auth_api

template <>
struct fmt::formatter<auth_api::Secret> : fmt::formatter<std::string_view> {
    auto format(const auth_api::Secret& secret, fmt::format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(secret.shown(), ctx);
    }
};
