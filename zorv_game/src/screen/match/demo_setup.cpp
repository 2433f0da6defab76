/*
 * Turns key=value words from an environment variable into the settings of one demo match, or into
 * nothing. The text is split into words, each word is matched to a key and its value parsed, and
 * the finished set-up is checked against the squad and board limits before it is handed out. The
 * variable is read once per process and later callers share that result. Keys may come in any
 * order, a repeated key overwrites the earlier one, and an unknown key is skipped.
 */
#include "zorv_game/screen/match/demo_setup.hpp"

#include <charconv>
#include <cstdlib>

#include "engine/log.hpp"
#include "zorv_game/unicode.hpp"

namespace zorv_game::screen::trailer {
namespace {

namespace rules = zorv_rules::rules;

// The squad counts the rules build, and the board sizes the lobby offers.
constexpr std::size_t kMinSquads = 2, kMaxSquads = 6;
constexpr std::int8_t kMinSize = 6, kMaxSize = 18;

// A whole decimal word; `sign` allows a leading "+" or "-" (from_chars takes only "-").
template <class T>
std::optional<T> integer(std::string_view word, bool sign) {
    if (word.starts_with('+')) {
        word.remove_prefix(1);
        // With the plus stripped, from_chars would read the rest of "+-5" as -5, so a second sign
        // is refused here.
        if (word.starts_with('-') || word.starts_with('+')) return std::nullopt;
    } else if (!sign && word.starts_with('-')) {
        return std::nullopt;
    }
    T value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be used up: "12x" stops at the x and is refused. A number too large for
    // T, such as 200 for an int8_t, comes back as an error.
    if (word.empty() || error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    return value;
}

template <class E, std::size_t N>
std::optional<E> by_debug_name(std::string_view name, const E (&all)[N]) {
    for (const E e : all)
        if (rules::debug_name(e) == name) return e;
    return std::nullopt;
}

}  // namespace

std::optional<DemoSetup> read_demo_setup(std::string_view text) {
    constexpr rules::Map kMaps[] = {rules::Map::EvergreenForest, rules::Map::VolcanicEdge, rules::Map::WildTundra,
                                    rules::Map::VoidStage};
    constexpr rules::Mode kModes[] = {rules::Mode::Elimination, rules::Mode::CaptureTheFlag, rules::Mode::AreaCapture,
                                      rules::Mode::TowerDefense, rules::Mode::Payload};
    DemoSetup setup;
    for (const std::string_view word : unicode::words(text)) {
        const std::size_t equals = word.find('=');
        // One word without "=" rejects the whole text, unlike an unknown key.
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view key = word.substr(0, equals), value = word.substr(equals + 1);
        if (key == "map") {
            // An unknown map name leaves the map empty and reading goes on, whereas an unknown
            // mode rejects the set-up.
            setup.map = by_debug_name(value, kMaps);
        } else if (key == "mode") {
            const auto mode = by_debug_name(value, kModes);
            if (!mode) return std::nullopt;
            setup.mode = *mode;
        } else if (key == "size") {
            const auto size = integer<std::int8_t>(value, true);
            if (!size) return std::nullopt;
            setup.columns = setup.rows = *size;
        } else if (key == "teams") {
            const auto teams = integer<std::uint64_t>(value, false);
            if (!teams) return std::nullopt;
            setup.squads = static_cast<std::size_t>(*teams);
        } else if (key == "score") {
            setup.score = integer<std::uint32_t>(value, false);
        } else if (key == "respawns") {
            // Only "1" turns respawns on; "true" or an empty value turns them off without
            // rejecting the text.
            setup.respawns = value == "1";
        }
    }
    // The restarter builds exactly this match: a board or squad count the rules and the
    // computer cannot play on is no set-up.
    if (setup.squads < kMinSquads || setup.squads > kMaxSquads || setup.columns < kMinSize ||
        setup.columns > kMaxSize) {
        // The limits are tested after the last word, so only final values count: "teams=9 teams=4"
        // passes.
        engine::log::warn("trailer", "ZORV_TRAILER_DEMO asks for {} squads on a {} by {} board; it is not used",
                          setup.squads, setup.columns, setup.rows);
        return std::nullopt;
    }
    return setup;
}

// The reference stays valid until the program ends, and changing the variable after the first call
// has no effect.
const std::optional<DemoSetup>& demo_setup() {
    // A function-local static: one reading, whichever thread comes first.
    static const std::optional<DemoSetup> setup = []() -> std::optional<DemoSetup> {
        const char* value = std::getenv("ZORV_TRAILER_DEMO");
        if (!value || !unicode::is_utf8(value)) return std::nullopt;
        return read_demo_setup(value);
    }();
    return setup;
}

}  // namespace zorv_game::screen::trailer
