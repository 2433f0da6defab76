/*
 * Turns reply bodies into typed records: both request templates pass the body to parse, and a
 * failure at either step returns as a NetError.
 */
#pragma once
// The client's record-reading exchanges, for the files that call them: they read JSON, so only
// those files take the reader's header.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "server_records/json.hpp"
#include "zorv_game/net/client.hpp"

namespace zorv_game::net::client {

template <class R>
Result<std::optional<R>> Client::send(std::string_view method, std::string_view path, const erased::Body* body,
                                      const auth_api::Secret* token) {
    auto reply = exchange(method, path, body, token);
    if (!reply) return std::unexpected(std::move(reply.error()));
    return parse<R>(reply->body);
}

template <class R>
Result<R> Client::call_json(std::string_view method, std::string_view path, const erased::Body* body) {
    auto reply = authorised(method, path, body);
    if (!reply) return std::unexpected(std::move(reply.error()));
    auto record = parse<R>(reply->body);
    if (!record) return std::unexpected(std::move(record.error()));
    // A blank body parses as success with an empty optional. This call promises an R, so that
    // becomes an error here, while send hands the empty optional to its caller.
    if (!*record) return std::unexpected(no_body(method, path));
    // The first star opens the Result, the second the optional, both checked above.
    return std::move(**record);
}

template <class R>
Result<std::optional<R>> Client::parse(const std::string& body) {
    // Tested before the JSON read, so a blank reply counts as no record.
    if (blank(body)) return std::optional<R>{};
    auto record = zorv_server_api::json::read<R>(body);
    if (!record) return std::unexpected(unexpected_answer(std::move(record.error())));
    return std::optional<R>(std::move(*record));
}

}  // namespace zorv_game::net::client
