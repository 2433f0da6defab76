#pragma once
// Derived views of the server records.

#include <optional>
#include <string_view>

namespace zorv_game::net::wire {

// Seconds since 1970 (UTC) of an RFC 3339 timestamp, read at fixed positions; none when a
// field is missing or not a number, or no zone follows the seconds. Month, day, hour and
// minute are taken as they are, unchecked.
std::optional<double> unix_seconds(std::string_view text);

}  // namespace zorv_game::net::wire
