/*
 * Turns a Time into whole Unix seconds, Unix milliseconds, or RFC 3339 text in UTC with three
 * decimals.
 */
#include "zorv_server/base/clock.hpp"

#include <ctime>

#include <fmt/format.h>

namespace zorv_server {

std::int64_t unix_seconds(Time t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

std::int64_t unix_ms(Time t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

std::string rfc3339(Time t) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    auto seconds = static_cast<std::time_t>(ms / 1000);
    auto millis = ms % 1000;
    // Division truncates toward zero, so 1 ms before 1970 gives second 0 and -1 ms; the carry
    // makes it second -1 and 999 ms.
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                       utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
}

}  // namespace zorv_server
