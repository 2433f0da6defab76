#pragma once
// The libcurl exchange under the client: one easy handle per request, one share object per
// client for name lookups, connections and TLS sessions.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "account_records/secret.hpp"
#include "zorv_game/net/error.hpp"

namespace zorv_game::net::client {

enum class Verb : std::uint8_t { Get, Delete, Post, Put, Patch };

// The largest reply body read; one byte more ends the exchange as offline.
inline constexpr std::size_t kMaxBody = 10'485'760;

struct Raw {
    long status = 0;
    std::string bytes;  // exactly as received
};

struct TransportSettings {
    std::chrono::milliseconds timeout{10'000};
    std::optional<std::string> trust_anchor;
};

class Transport {
public:
    explicit Transport(TransportSettings settings);
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // One exchange. `body` null: no body and no content type. `token` null: no authorization.
    Result<Raw> perform(Verb verb, const std::string& url, const std::string* body,
                        const auth_api::Secret* token) const;

private:
    struct Share;
    TransportSettings settings_;
    std::unique_ptr<Share> share_;
};

// Checked before a byte leaves: a URL without a scheme is offline (libcurl would guess one),
// and plain http goes only to this computer, since passwords and tokens would otherwise cross
// the network in clear. Other schemes are refused by libcurl itself.
std::optional<NetError> refuse_url(const std::string& url);

// No control character but tab: what a header may carry, so a value from the server cannot
// add headers of its own.
bool header_value_ok(std::string_view text);

}  // namespace zorv_game::net::client
