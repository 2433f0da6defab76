/*
 * Gives several enumerations their wire names and reads wire values back into rules types. Most
 * parsers rest on by_name, which compares the text with rules::wire_name of each ordinal, so
 * reading and writing share one set of names. Failures come back as text on the error side of
 * Parsed, and an unknown name is shown through quoted_form. Above the single names, ability works
 * out which action a set of optional fields means, action_ability and follow_up decide whether one
 * must be present, and statuses checks buffs, debuffs, burn team and round counts against each
 * other.
 */
#include <array>

#include <fmt/format.h>

#include <engine/check.hpp>

#include "zorv_rules/wire.hpp"

namespace zorv_rules::rules {
namespace {

using std::string_view_literals::operator""sv;

// The ordinal is the index, so each table must list its names in the order of the enumerators. The
// returned view outlives the temporary array because it points into a string literal.
template <class E, std::size_t N>
std::string_view lookup(E value, const std::array<std::string_view, N>& names) {
    const auto i = static_cast<std::size_t>(value);
    engine::ensure(i < N, "enumeration value out of range");
    return names[i];
}

}  // namespace

std::string_view wire_name(TerrainAmount v) { return lookup(v, std::array{"none"sv, "light"sv, "heavy"sv}); }
std::string_view wire_name(StreamChoice v) {
    return lookup(v, std::array{"enabled"sv, "disabled"sv, "random"sv});
}
std::string_view wire_name(Difficulty v) {
    return lookup(v, std::array{"novice"sv, "intermediate"sv, "expert"sv});
}

}  // namespace zorv_rules::rules

namespace zorv_rules::wire {
namespace {

std::string unknown(std::string_view label, std::string_view text) {
    return fmt::format("unknown {} {}", label, quoted_form(text));
}

// Searches the enumeration's names in ordinal order.
template <class E, std::size_t N>
Parsed<E> by_name(std::string_view text, std::string_view label) {
    // N has to match the number of enumerators: a smaller one would make the last names
    // unreadable, and a larger one would ask wire_name for a value past its table, which lookup
    // rejects.
    for (std::size_t i = 0; i < N; ++i) {
        const auto value = static_cast<E>(i);
        if (rules::wire_name(value) == text) return value;
    }
    return std::unexpected(unknown(label, text));
}

// Decodes one UTF-8 sequence at `at`; the texts come from the JSON reader, so they are valid.
char32_t next_code_point(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    // The lead byte tells how many bytes follow, and its remaining bits start the code. For the
    // bytes C3 A9, one byte follows, C3 leaves 3, and 3 shifted by six plus 29 hex gives E9. The
    // caller must pass an index inside the text, as the first byte is read without a test.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t code = extra == 3 ? lead & 0x07u : extra == 2 ? lead & 0x0Fu : extra == 1 ? lead & 0x1Fu : lead;
    while (extra-- > 0 && at < text.size()) code = (code << 6) | (static_cast<unsigned char>(text[at++]) & 0x3Fu);
    return code;
}

// Refuses control characters, the soft hyphen, zero-width and direction marks, line separators and
// the byte order mark. They are invisible or reorder the text around them, so quoted_form spells
// them out instead.
bool printable(char32_t c) {
    if (c < 0x20 || c == 0x7F) return false;
    if (c >= 0x80 && c <= 0x9F) return false;
    if (c == 0xAD || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || c == 0xFEFF) return false;
    return true;
}

}  // namespace

std::string quoted_form(std::string_view text) {
    std::string out = "\"";
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        const char32_t c = next_code_point(text, at);
        switch (c) {
            case U'"': out += "\\\""; break;
            case U'\\': out += "\\\\"; break;
            case U'\t': out += "\\t"; break;
            case U'\r': out += "\\r"; break;
            case U'\n': out += "\\n"; break;
            case U'\0': out += "\\0"; break;
            default:
                if (printable(c)) {
                    // next_code_point has moved the index past the character, so the piece from
                    // start to there is its original bytes, copied without encoding them again.
                    out.append(text.substr(start, at - start));
                } else {
                    out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
                }
        }
    }
    out += '"';
    return out;
}

Parsed<Kind> parse_kind(std::string_view text) { return by_name<Kind, rules::kKinds>(text, "robot kind"); }
Parsed<Map> parse_map(std::string_view text) { return by_name<Map, 4>(text, "map"); }
// "random" is no map of its own, so it is caught before the names are searched. It becomes a
// choice without a value, which map_choice_name turns back into "random"; modes work the same way.
Parsed<MapChoice> parse_map_choice(std::string_view text) {
    if (text == "random") return MapChoice::random();
    const auto map = parse_map(text);
    if (!map) return std::unexpected(map.error());
    return MapChoice::one(*map);
}
Parsed<Mode> parse_mode(std::string_view text) { return by_name<Mode, 5>(text, "mode"); }
Parsed<ModeChoice> parse_mode_choice(std::string_view text) {
    if (text == "random") return ModeChoice::random();
    const auto mode = parse_mode(text);
    if (!mode) return std::unexpected(mode.error());
    return ModeChoice::one(*mode);
}
Parsed<Phase> parse_phase(std::string_view text) { return by_name<Phase, 6>(text, "phase"); }
Parsed<Ending> parse_ending(std::string_view text) { return by_name<Ending, 6>(text, "ending"); }
Parsed<CreatureKind> parse_creature_kind(std::string_view text) {
    return by_name<CreatureKind, rules::kCreatureKinds>(text, "creature kind");
}
Parsed<TerrainAmount> parse_terrain_amount(std::string_view text) {
    return by_name<TerrainAmount, 3>(text, "terrain amount");
}
Parsed<StreamChoice> parse_stream(std::string_view text) { return by_name<StreamChoice, 3>(text, "stream choice"); }
Parsed<Direction> parse_direction(std::string_view text) { return by_name<Direction, 4>(text, "direction"); }
Parsed<Diagonal> parse_diagonal(std::string_view text) { return by_name<Diagonal, 4>(text, "diagonal"); }
Parsed<rules::Tile::Variant> parse_tile(std::string_view text) {
    // Refused before the search, with the message an unknown tile gets. A flag base also needs a
    // team, which to_state sends beside the kind and a bare text cannot carry.
    if (text == "flag_base") return std::unexpected(unknown("tile", text));
    return by_name<rules::Tile::Variant, 6>(text, "tile");
}
Parsed<EffectKind> parse_tile_effect(std::string_view text) { return by_name<EffectKind, 2>(text, "tile effect"); }
Parsed<Difficulty> parse_optional_difficulty(std::optional<std::string_view> text) {
    // Only a missing text means Expert; a text that is present but unknown is still an error.
    if (!text) return Difficulty::Expert;
    return by_name<Difficulty, 3>(*text, "difficulty");
}

std::optional<Kind> bot_kind(std::string_view text) {
    const auto kind = parse_kind(text);
    return kind ? std::optional(*kind) : std::nullopt;
}

// Unlike parse_map this cannot fail: a missing name and an unknown one both give the same default,
// so the caller does not learn that a name was wrong.
Map map_or_default(std::optional<std::string_view> text) {
    if (!text) return Map::EvergreenForest;
    return parse_map(*text).value_or(Map::EvergreenForest);
}

std::string_view map_choice_name(MapChoice choice) {
    return choice.value ? rules::wire_name(*choice.value) : "random";
}
std::string_view mode_choice_name(ModeChoice choice) {
    return choice.value ? rules::wire_name(*choice.value) : "random";
}

std::string out_of_range(std::string_view name, std::int64_t value) {
    return fmt::format("{} {} is out of range", name, value);
}

Parsed<Pos> pos(const zorv_server_api::Position& position) {
    // The range is that of the signed byte that stores a coordinate, and the test must precede the
    // casts, since 128 would turn into -128. Negative values pass, and whether the tile lies on
    // the board is not decided here.
    const auto fits = [](std::int32_t v) { return v >= -128 && v <= 127; };
    if (!fits(position.x)) return std::unexpected(out_of_range("column", position.x));
    if (!fits(position.y)) return std::unexpected(out_of_range("row", position.y));
    return Pos{static_cast<std::int8_t>(position.x), static_cast<std::int8_t>(position.y)};
}

std::optional<std::size_t> upgrade_node(Kind kind, std::string_view id) {
    const auto tree = rules::nodes(kind);
    for (std::size_t n = 0; n < tree.size(); ++n)
        if (tree[n].id == id) return n;
    return std::nullopt;
}

// Reverses action. An empty optional inside a successful result means that no ability was given,
// which is different from an error. Distance and target are converted first, so a value that does
// not fit is reported ahead of a wrong combination of fields.
Parsed<std::optional<Ability>> ability(const std::optional<std::string>& direction,
                                       std::optional<std::int32_t> distance,
                                       const std::optional<zorv_server_api::Position>& target,
                                       std::optional<bool> repair) {
    static constexpr std::string_view kShape =
        "an order attacks down a lane, calls on a target, or repairs, and a distance needs a direction";
    std::optional<std::uint8_t> lob;
    if (distance) {
        const auto d = narrow<std::uint8_t>(*distance, "distance");
        if (!d) return std::unexpected(d.error());
        lob = *d;
    }
    std::optional<Pos> at;
    if (target) {
        const auto p = pos(*target);
        if (!p) return std::unexpected(p.error());
        at = *p;
    }
    // An explicit false counts the same as a missing repair.
    const bool repairs = repair.value_or(false);
    const auto shape = [] { return std::unexpected(std::string(kShape)); };

    if (!direction) {
        if (lob) return shape();
        if (at) {
            if (repairs) return std::unexpected(std::string("an order either attacks or repairs"));
            return Ability::call(*at);
        }
        if (repairs) return Ability::repair();
        return std::optional<Ability>{};
    }
    if (repairs || (lob && at)) return shape();
    if (!lob && !at) {
        if (*direction == "all") return Ability::burst();
        // A failed diagonal is not an error yet, because the text may still be one of the four
        // directions. Trying the direction last makes the final message speak of an unknown
        // direction.
        if (const auto diagonal = parse_diagonal(*direction)) return Ability::diagonal_shot(*diagonal);
        const auto d = parse_direction(*direction);
        if (!d) return std::unexpected(d.error());
        return Ability::lane(*d);
    }
    if (at) {
        if (*direction == "all") return shape();
        const auto d = parse_direction(*direction);
        if (!d) return std::unexpected(d.error());
        const bool column = *d == Direction::North || *d == Direction::South;
        const std::int8_t line = column ? at->x : at->y;
        return Ability::gust(*d, static_cast<std::uint8_t>(line < 0 ? 0 : line));
    }
    const auto d = parse_direction(*direction);
    if (!d) return std::unexpected(d.error());
    return Ability::lob(*d, *lob);
}

Parsed<Ability> action_ability(const zorv_server_api::FollowUpAction& action) {
    const auto read = ability(action.direction, action.distance, action.target, action.repair);
    if (!read) return std::unexpected(read.error());
    // The result has two layers, an error outside and an optional inside, and both must be ruled
    // out before the double dereference. A second action that is present but has no fields set is
    // thus an error, while follow_up accepts one that is absent.
    if (!*read) return std::unexpected(std::string("a second action needs a direction, a target, or a repair"));
    return **read;
}

Parsed<std::optional<Ability>> follow_up(const std::optional<zorv_server_api::FollowUpAction>& action) {
    if (!action) return std::optional<Ability>{};
    const auto second = action_ability(*action);
    if (!second) return std::unexpected(second.error());
    return std::optional<Ability>(*second);
}

namespace {

// The rounds of a status: required and at least 1 when the status lasts rounds, refused
// otherwise.
Parsed<std::uint8_t> rounds_left(std::string_view name, bool lasts, std::optional<std::int32_t> rounds) {
    if (!lasts) {
        // Any count is refused here, even 0, so a status that does not last must leave the field
        // out.
        if (rounds) return std::unexpected(fmt::format("only a {} that lasts rounds names them", name));
        return std::uint8_t{0};
    }
    if (!rounds) return std::unexpected(fmt::format("a {} that lasts rounds needs them", name));
    const auto value = narrow<std::uint8_t>(*rounds, fmt::format("{} rounds", name));
    if (!value) return std::unexpected(value.error());
    if (*value == 0) return std::unexpected(fmt::format("{} rounds must be at least 1", name));
    return *value;
}

}  // namespace

Parsed<Statuses> statuses(const std::optional<std::string>& buff, const std::optional<std::string>& debuff,
                          std::optional<std::int32_t> burn_team, std::optional<std::int32_t> buff_rounds,
                          std::optional<std::int32_t> debuff_rounds, std::size_t squads) {
    // Buff and debuff are read first because the later checks depend on them: the burn team needs
    // a burn, and the round counts need to know whether the status lasts.
    Statuses out;
    if (buff) {
        const auto b = by_name<Buff, 2>(*buff, "buff");
        if (!b) return std::unexpected(b.error());
        out.buff = *b;
    }
    if (debuff) {
        const auto d = by_name<Debuff, 3>(*debuff, "debuff");
        if (!d) return std::unexpected(d.error());
        out.debuff = *d;
    }
    if (burn_team) {
        // Squads count from 0, so with two squads only 0 and 1 are accepted. A burn without a team
        // passes, since this block is then skipped.
        if (*burn_team < 0 || static_cast<std::size_t>(*burn_team) >= squads || out.debuff != Debuff::Burn)
            return std::unexpected(fmt::format("burn team {} names no squad that set a burn", *burn_team));
        out.burn_team = static_cast<Team>(*burn_team);
    }
    const auto buff_left = rounds_left("buff", out.buff == Buff::Angry, buff_rounds);
    if (!buff_left) return std::unexpected(buff_left.error());
    out.buff_rounds = *buff_left;
    // A burn is not among the debuffs that last rounds, so naming rounds for it is refused.
    const bool debuff_lasts = out.debuff == Debuff::Frozen || out.debuff == Debuff::Paralyzed;
    const auto debuff_left = rounds_left("debuff", debuff_lasts, debuff_rounds);
    if (!debuff_left) return std::unexpected(debuff_left.error());
    out.debuff_rounds = *debuff_left;
    return out;
}

}  // namespace zorv_rules::wire
