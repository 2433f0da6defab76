#pragma once
// What can go wrong talking to the game server, with a text for the log and one for the player.

#include <cstdint>
#include <expected>
#include <string>
#include <variant>

#include <fmt/format.h>

namespace zorv_game::net::client {

struct NetError {
    // The request failed in transport, or its reply body was not read whole.
    struct Offline {
        std::string description;
        friend bool operator==(const Offline&, const Offline&) = default;
    };
    // A status of 400 or above other than 401.
    struct Server {
        std::uint16_t status = 0;
        std::string code;
        std::string message;
        friend bool operator==(const Server&, const Server&) = default;
    };
    struct SignedOut {
        friend bool operator==(const SignedOut&, const SignedOut&) = default;
    };
    // Another game window holds this session's lock file.
    struct SessionInUse {
        friend bool operator==(const SessionInUse&, const SessionInUse&) = default;
    };
    // The session files cannot be made, opened, locked or read back here. A folder or lock file
    // that is refused says why, naming it, and what the player can run about it.
    struct SessionUnavailable {
        std::string reason;
        std::string fix;
        friend bool operator==(const SessionUnavailable&, const SessionUnavailable&) = default;
    };
    // The reply was not the expected record, or the request was refused before it left.
    struct Unexpected {
        std::string text;
        friend bool operator==(const Unexpected&, const Unexpected&) = default;
    };

    // In this order; the index is the discriminant.
    std::variant<Offline, Server, SignedOut, SessionInUse, SessionUnavailable, Unexpected> value;

    template <class V>
    bool is() const { return std::holds_alternative<V>(value); }
    template <class V>
    const V* get() const { return std::get_if<V>(&value); }

    // The player's sentence, shown unchanged by the screens.
    std::string message() const;
    // The log text, also the fmt display form.
    std::string log_text() const;

    friend bool operator==(const NetError&, const NetError&) = default;
};

inline NetError offline(std::string description) { return {NetError::Offline{std::move(description)}}; }
inline NetError unexpected_answer(std::string text) { return {NetError::Unexpected{std::move(text)}}; }

template <class T>
using Result = std::expected<T, NetError>;

}  // namespace zorv_game::net::client

template <>
struct fmt::formatter<zorv_game::net::client::NetError> : fmt::formatter<std::string_view> {
    auto format(const zorv_game::net::client::NetError& error, fmt::format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(error.log_text(), ctx);
    }
};
