#include "zorv_game/net/wire.hpp"

#include <charconv>
#include <cstdint>
#include <string>

namespace zorv_game::net::wire {
namespace {

std::optional<std::int64_t> whole(std::string_view text, std::size_t at, std::size_t length) {
    if (text.size() < at + length) return std::nullopt;
    std::string_view field = text.substr(at, length);
    bool negative = false;
    if (!field.empty() && (field[0] == '+' || field[0] == '-')) {
        negative = field[0] == '-';
        field.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc{} || end != field.data() + field.size() || field.empty()) return std::nullopt;
    return negative ? -value : value;
}

// Days from 1970-01-01 in the proleptic Gregorian calendar, the year counted from March.
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

std::optional<double> unix_seconds(std::string_view text) {
    const auto year = whole(text, 0, 4), month = whole(text, 5, 2), day = whole(text, 8, 2);
    const auto hour = whole(text, 11, 2), minute = whole(text, 14, 2);
    if (!year || !month || !day || !hour || !minute || text.size() < 17) return std::nullopt;
    const std::string_view rest = text.substr(17);
    const auto zone_at = rest.find_first_of("Zz+-");
    if (zone_at == std::string_view::npos) return std::nullopt;
    const std::string seconds_text(rest.substr(0, zone_at));
    std::size_t used = 0;
    double seconds = 0;
    try {
        seconds = std::stod(seconds_text, &used);
    } catch (...) {
        return std::nullopt;
    }
    if (used != seconds_text.size()) return std::nullopt;
    const std::string_view zone = rest.substr(zone_at);
    std::int64_t offset = 0;
    if (zone != "Z" && zone != "z") {
        const auto zh = whole(zone, 1, 2), zm = whole(zone, 4, 2);
        if (!zh || !zm) return std::nullopt;
        offset = (*zh * 3600 + *zm * 60) * (zone[0] == '-' ? 1 : -1);
    }
    const std::int64_t base = days_from_civil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + offset;
    return seconds + static_cast<double>(base);
}

}  // namespace zorv_game::net::wire
