/*
 * Reads, checks and writes the JSON settings files for maps and modes. Document::parse checks the
 * text and picks out its kind, kind_of turns that into a file type, and from_json_value fills the
 * matching struct through a key table and read_file. Reading checks only shape and value types;
 * validated then checks the kind, version and ranges and returns a normalised copy, leaving the
 * original unchanged. serialize writes whatever the struct holds, so values need to go through
 * validated first if they are to be checked. Errors travel back as text in Parsed.
 */
#include <algorithm>
#include <array>
#include <bitset>
#include <limits>

#include <fmt/format.h>

#include "platform/files.hpp"
#include "server_records/json.hpp"
#include "zorv_rules/settings_file.hpp"

namespace zorv_rules::settings_file {
namespace {

namespace json = zorv_server_api::json;
using json::Reader;

using Fail = std::unexpected<std::string>;

constexpr std::string_view kSchemaHost = "https://schemas.vantreth.dev";

// ---- reading one value of a key ----------------------------------------------------------

bool read_one(Reader& in, std::string& out) { return in.read_string(out); }
bool read_one(Reader& in, bool& out) { return in.read_bool(out); }
bool read_one(Reader& in, std::int8_t& out) { return in.read_i8(out); }
bool read_one(Reader& in, std::uint8_t& out) { return in.read_u8(out); }
bool read_one(Reader& in, std::uint32_t& out) { return in.read_u32(out); }
bool read_one(Reader& in, std::uint64_t& out) { return in.read_u64(out); }
// The list is emptied first, so a repeated key starts again instead of adding to the earlier list.
bool read_one(Reader& in, std::vector<std::string>& out) {
    out.clear();
    return json::read_value(in, out);
}
// An empty optional stands for both a null and an absent key. The reset comes first so that a
// later null also clears an earlier value: creatures given as 2 and then as null ends up empty.
template <class V>
bool read_one(Reader& in, std::optional<V>& out) {
    out.reset();
    if (in.peek() == 'n') return in.read_null();
    V value{};
    if (!read_one(in, value)) return false;
    out = std::move(value);
    return true;
}

// ---- the file's key table ------------------------------------------------------------------

template <class File>
struct Key {
    // One row ties a JSON name to the function that stores its value. A row's position is also its
    // position in the array form, so reordering a table changes which files can be read.
    std::string_view name;
    bool required;
    bool (*read)(Reader&, File&);
};

// Taking the member pointer as a template argument yields a plain function for each field, which
// fits the function pointer in Key and lets the tables be constexpr.
template <auto Member, class File>
bool read_member(Reader& in, File& file) {
    return read_one(in, file.*Member);
}

// Reads a file in its object or array form. Keys after the last required one may be left out of
// the array; an absent $schema (always the first key) takes the file's schema id.
template <class File, std::size_t N>
Parsed<File> read_file(const Document& document, std::string_view name, const std::array<Key<File>, N>& keys) {
    // The text is walked again from the start here. Whether anything follows the top-level value
    // isn't tested in this function; Document::parse does that with finish.
    Reader in(document.text);
    File file{};
    // Records which keys were given, by table position. It separates an absent key from one
    // holding an empty or zero value, which the struct alone can't show.
    std::bitset<N> seen;
    const auto fault = [&in] { return Fail(in.fault().message); };
    const int c = in.peek();
    if (c == '{') {
        if (!in.open()) return fault();
        bool first = true;
        std::string_view key;
        for (;;) {
            // A negative result is a fault, zero is the end of the object, and anything else means
            // key holds the next name. next_element is read the same way below.
            const int more = in.next_key(first, key);
            if (more < 0) return fault();
            if (more == 0) break;
            const auto found = std::ranges::find(keys, key, &Key<File>::name);
            if (!in.colon()) return fault();
            // An unknown key is not an error, but its value still has to be stepped over so the
            // reader stands at the next member.
            if (found == keys.end()) {
                if (!in.skip_value()) return fault();
                continue;
            }
            // A parsed value keeps the last of repeated keys.
            seen[static_cast<std::size_t>(found - keys.begin())] = true;
            if (!found->read(in, file)) return fault();
        }
        in.close();
        if (!in.end_object()) return fault();
    } else if (c == '[') {
        if (!in.open()) return fault();
        bool first = true;
        bool ended = false;
        // The loop stops at N, so a full array never asks for another element here, and anything
        // beyond is left for end_array to judge.
        for (std::size_t i = 0; i < N && !ended; ++i) {
            const int more = in.next_element(first);
            if (more < 0) return fault();
            if (more == 0) {
                ended = true;
                // An array may stop early only if no required key remains. A map file with three
                // elements stops at i = 3, where "map" is still required, and fails with "invalid
                // length 3"; with four elements it passes.
                for (std::size_t j = i; j < N; ++j)
                    if (keys[j].required)
                        return Fail(fmt::format("invalid length {}, expected {}", i, json::struct_name_with(name, N)));
                break;
            }
            seen[i] = true;
            if (!keys[i].read(in, file)) return fault();
        }
        in.close();
        if (!in.end_array()) return fault();
    } else {
        // Running out of input gets its own message, because there is no value whose type could be
        // reported.
        if (c < 0) return Fail(std::string("EOF while parsing a value"));
        in.invalid_type(json::struct_name(name));
        return fault();
    }
    // Position 0 is assumed to be $schema, so that row must stay first in both key tables.
    if (!seen[0]) file.schema = File::schema_id();
    // This matters for the object form, since a short array has already been tested and a full one
    // has seen every key.
    for (std::size_t i = 0; i < N; ++i)
        if (keys[i].required && !seen[i]) return Fail(fmt::format("missing field `{}`", keys[i].name));
    return file;
}

// ---- writing ---------------------------------------------------------------------------------

// Compact members in file order; json::pretty lays them out.
struct Writer {
    // The opening brace is there from the start, so a length of 1 means no member has been
    // written. key uses this to decide on the comma.
    std::string out = "{";

    void key(std::string_view name) {
        if (out.size() > 1) out += ',';
        json::write_string(out, name);
        out += ':';
    }
    // Text has to arrive as std::string. A bare literal would convert to bool sooner than to
    // std::string and be written as true.
    void value(const std::string& v) { json::write_string(out, v); }
    void value(bool v) { out += v ? "true" : "false"; }
    void value(std::int8_t v) { json::write_i64(out, v); }
    void value(std::uint8_t v) { json::write_u64(out, v); }
    void value(std::uint32_t v) { json::write_u64(out, v); }
    void value(std::uint64_t v) { json::write_u64(out, v); }
    void value(const std::vector<std::string>& list) { json::write_value(out, list); }

    template <class V>
    void always(std::string_view name, const V& v) {
        key(name);
        value(v);
    }
    // An empty optional is written as null, so the key stays visible in the file. if_present drops
    // the key instead, and reading gives an empty optional in both cases.
    template <class V>
    void or_null(std::string_view name, const std::optional<V>& v) {
        key(name);
        if (v) {
            value(*v);
        } else {
            out += "null";
        }
    }
    template <class V>
    void if_present(std::string_view name, const std::optional<V>& v) {
        if (v) always(name, *v);
    }
    // Closes the object in place, so it must be the last call on a Writer and be made only once.
    std::string pretty() {
        out += '}';
        return json::pretty(out);
    }
};

// An empty map means the choice is not one particular map. Otherwise the enumerator is the index,
// without a range check, so kNames must follow the order of rules::Map.
std::string_view map_display_name(std::optional<rules::Map> map) {
    if (!map) return "the map";
    static constexpr std::string_view kNames[] = {"EVERGREEN FOREST", "VOLCANIC EDGE", "WILD TUNDRA", "VOID STAGE"};
    return kNames[static_cast<std::size_t>(*map)];
}

// Compares the raw text exactly, so it can be used before the choice has been parsed.
bool is_random(std::string_view choice) { return choice == "random"; }

}  // namespace

Parsed<std::string> read_capped(const std::filesystem::path& path, std::size_t cap) {
    return platform::read_file(path, cap);
}

// Walks the whole top-level value, so malformed JSON is reported here even in parts no key table
// reads. The only content it keeps apart from the text is the top-level kind.
Parsed<Document> Document::parse(std::string_view bytes) {
    Reader in(bytes);
    // The bytes are copied, so the document doesn't depend on the caller's buffer staying alive.
    Document document{std::string(bytes), std::nullopt};
    const auto fault = [&in] { return Fail(in.fault().text()); };
    if (in.peek() == '{') {
        if (!in.open()) return fault();
        bool first = true;
        std::string_view key;
        for (;;) {
            const int more = in.next_key(first, key);
            if (more < 0) return fault();
            if (more == 0) break;
            const bool is_kind = key == "kind";
            if (!in.colon()) return fault();
            // A kind that isn't a string is skipped, not refused, and clears any earlier one. With
            // kind given first as a string and then as 3, the document ends up with no kind,
            // matching the rule that the last repeated key counts.
            if (is_kind && in.peek() == '"') {
                std::string text;
                if (!in.read_string(text)) return fault();
                document.kind = std::move(text);
            } else {
                if (is_kind) document.kind.reset();
                if (!in.skip_value()) return fault();
            }
        }
        in.close();
        // A top-level value other than an object is only stepped over. An array therefore leaves
        // kind empty, although read_file can read the array form.
        if (!in.end_object()) return fault();
    } else if (!in.skip_value()) {
        return fault();
    }
    if (!in.finish()) return fault();
    return document;
}

std::string_view display_name(SettingsFileKind kind) {
    return kind == SettingsFileKind::Mode ? "Game Mode Settings" : "Map Settings";
}

std::string_view kind_text(SettingsFileKind kind) {
    return kind == SettingsFileKind::Mode ? "zorv.mode_settings" : "zorv.map_settings";
}

// A missing kind and an unknown one get different messages, the second quoting what was found and
// both names accepted.
Parsed<SettingsFileKind> kind_of(std::optional<std::string_view> kind) {
    if (!kind) return Fail(std::string("the file names no kind; it is not a Vantreth settings file"));
    if (*kind == kind_text(SettingsFileKind::Map)) return SettingsFileKind::Map;
    if (*kind == kind_text(SettingsFileKind::Mode)) return SettingsFileKind::Mode;
    return Fail(fmt::format("{} is not a Vantreth settings file; expected {} or {}", wire::quoted_form(*kind),
                            wire::quoted_form(kind_text(SettingsFileKind::Mode)),
                            wire::quoted_form(kind_text(SettingsFileKind::Map))));
}

// The kind is compared before the version, so a file of the other type is reported as such
// whatever its version. Only version 1 passes: 0 doesn't exist and 2 is reported as coming from a
// later game. A new version means changing the test, the number in the message, and the 1 set by
// defaults and validated.
Parsed<std::monostate> check(SettingsFileKind kind, std::string_view text, std::uint32_t version) {
    if (text != kind_text(kind))
        return Fail(fmt::format("this is not a {} file: its kind is {}, not {}", display_name(kind),
                                wire::quoted_form(text), wire::quoted_form(kind_text(kind))));
    if (version == 0) return Fail(fmt::format("{} version 0 does not exist", display_name(kind)));
    if (version > 1)
        return Fail(fmt::format("this {} file is version {}, from a later version of the game, which reads up to version {}",
                                display_name(kind), version, 1));
    return std::monostate{};
}

// ---- map settings ----------------------------------------------------------------------------

std::string_view MapSettingsFile::schema_id() {
    // Built on the first call and kept for the rest of the program, so the returned view never
    // dangles.
    static const std::string id = fmt::format("{}/schemas/zorv/map-settings.v1.schema.json", kSchemaHost);
    return id;
}

// Width, height and disabled creatures are not set, which fits a board that sizes itself. The
// creature count of 2 is also what validated uses when the key is absent, so the two should change
// together.
MapSettingsFile MapSettingsFile::defaults(rules::MapChoice map) {
    MapSettingsFile f;
    f.schema = schema_id();
    f.kind = kind_text(SettingsFileKind::Map);
    f.version = 1;
    f.map = wire::map_choice_name(map);
    f.auto_size = true;
    f.stream = "enabled";
    f.terrain = "heavy";
    f.creatures = 2;
    return f;
}

Parsed<MapSettingsFile> MapSettingsFile::from_json_value(const Document& document) {
    using F = MapSettingsFile;
    // The names must match those in serialize, or a written file won't read back. The count must
    // match the rows too: a larger one still compiles and leaves rows whose read pointer is null.
    static constexpr std::array<Key<F>, 11> kKeys{{
        {"$schema", false, read_member<&F::schema>},
        {"kind", true, read_member<&F::kind>},
        {"version", true, read_member<&F::version>},
        {"map", true, read_member<&F::map>},
        {"autoSize", false, read_member<&F::auto_size>},
        {"width", false, read_member<&F::width>},
        {"height", false, read_member<&F::height>},
        {"stream", false, read_member<&F::stream>},
        {"terrain", false, read_member<&F::terrain>},
        {"creatures", false, read_member<&F::creatures>},
        {"disabledCreatures", false, read_member<&F::disabled_creatures>},
    }};
    return read_file(document, "MapSettingsFile", kKeys);
}

Parsed<rules::MapChoice> MapSettingsFile::parsed_map() const { return wire::parse_map_choice(map); }

// For a random map the fields go through for_random_map first, since no particular map is known
// yet.
wire::BoardFields MapSettingsFile::board_fields() const {
    wire::BoardFields fields{disabled_creatures, stream, terrain};
    return is_random(map) ? fields.for_random_map() : fields;
}

Parsed<MapSettingsFile> MapSettingsFile::validated() const {
    if (const auto checked = check(SettingsFileKind::Map, kind, version); !checked) return Fail(checked.error());
    const auto choice = parsed_map();
    if (!choice) return Fail(choice.error());
    // Sides that are given are checked even when the board sizes itself. Both 6 and 18 are
    // allowed, and an absent side is passed over.
    for (const auto side : {width, height})
        if (side && (*side < 6 || *side > 18))
            return Fail(fmt::format("a board side of {} is out of range; sides run from {} to {}", *side, 6, 18));
    // Without autoSize, the board sizes itself unless both sides are given: a width of 10 alone
    // gives true, 10 by 12 gives false. The error below is thus reached only when autoSize is
    // explicitly false and a side is missing.
    const bool sized = auto_size.value_or(!(width && height));
    if (!sized && (!width || !height)) return Fail(std::string("a board that does not size itself needs a width and a height"));
    const std::uint64_t count = creatures.value_or(2);
    if (count > 4) return Fail(fmt::format("{} creatures is out of range", count));

    // Disabled creatures: known kinds of this map, once each, in the map's order.
    std::vector<std::pair<std::size_t, std::string>> kept;
    for (const auto& text : disabled_creatures) {
        const auto kind = wire::parse_creature_kind(text);
        if (!kind) return Fail(kind.error());
        // Place is the creature's position in the map's own list. It stays empty when the choice
        // has no single map, so any disabled creature is then refused, with "the map" in the
        // message.
        std::optional<std::size_t> place;
        if (choice->value) {
            const auto kinds = wire::map_creatures(*choice->value);
            if (const auto at = std::ranges::find(kinds, *kind); at != kinds.end())
                place = static_cast<std::size_t>(at - kinds.begin());
        }
        if (!place) return Fail(fmt::format("{} is not one of {}'s creatures", text, map_display_name(choice->value)));
        // A repeated name is dropped silently, not reported as an error.
        if (std::ranges::find(kept, text, &std::pair<std::size_t, std::string>::second) == kept.end())
            kept.emplace_back(*place, text);
    }
    // Sorting by place makes the result independent of the order in the file: creatures at places
    // 2 and 0 come out as 0 and 2.
    std::ranges::stable_sort(kept, {}, &std::pair<std::size_t, std::string>::first);

    // A choice without a single map still needs one to resolve its board, so EvergreenForest
    // stands in. The result supplies the stream and terrain names written below.
    const auto board = board_fields().board(choice->value.value_or(rules::Map::EvergreenForest));
    if (!board) return Fail(board.error());

    // Starting from a copy carries width and height over unchanged. The copied creature list has
    // to be cleared before the sorted names are added.
    MapSettingsFile out = *this;
    out.schema = schema_id();
    out.kind = kind_text(SettingsFileKind::Map);
    out.version = 1;
    out.map = wire::map_choice_name(*choice);
    out.auto_size = sized;
    out.stream = std::string(rules::wire_name(board->stream));
    out.terrain = std::string(rules::wire_name(board->terrain));
    out.creatures = count;
    out.disabled_creatures.clear();
    for (auto& [place, text] : kept) out.disabled_creatures.push_back(std::move(text));
    return out;
}

// Members go out in the order of the key table in from_json_value. The two sides are left out when
// empty, while the other optional settings are written as null.
std::string MapSettingsFile::serialize() const {
    Writer w;
    w.always("$schema", schema);
    w.always("kind", kind);
    w.always("version", version);
    w.always("map", map);
    w.or_null("autoSize", auto_size);
    w.if_present("width", width);
    w.if_present("height", height);
    w.or_null("stream", stream);
    w.or_null("terrain", terrain);
    w.or_null("creatures", creatures);
    w.always("disabledCreatures", disabled_creatures);
    return w.pretty();
}

// ---- mode settings ---------------------------------------------------------------------------

std::string_view ModeSettingsFile::schema_id() {
    static const std::string id = fmt::format("{}/schemas/zorv/mode-settings.v1.schema.json", kSchemaHost);
    return id;
}

// Respawns are off only for Elimination. The score to win and the area size are left empty for
// every mode.
ModeSettingsFile ModeSettingsFile::defaults(rules::ModeChoice mode) {
    ModeSettingsFile f;
    f.schema = schema_id();
    f.kind = kind_text(SettingsFileKind::Mode);
    f.version = 1;
    f.mode = wire::mode_choice_name(mode);
    f.round_limit = 20;
    f.respawns = mode != rules::ModeChoice::one(rules::Mode::Elimination);
    f.respawn_rounds = 3;
    f.act_wait_seconds = 4;
    f.upgrade_wait_seconds = 120;
    f.turn_seconds = 0;
    f.min_squad_half_stars = 0;
    f.max_squad_half_stars = 0;
    // These rules belong to particular modes, so a random choice leaves them empty.
    // settings_fields and validated leave out the same group, and a new rule of this sort has to
    // be added in all three places.
    if (!mode.is_random()) {
        f.flag_reset_rounds = 3;
        f.area_move_rounds = 3;
        f.tower_health = 8;
        f.step_resets_flag = true;
        f.flags_reset_with_time = true;
        f.flag_home_to_score = false;
        f.area_moves = true;
        f.tower_eliminates = true;
    }
    return f;
}

Parsed<ModeSettingsFile> ModeSettingsFile::from_json_value(const Document& document) {
    using F = ModeSettingsFile;
    // Row order, names and count are bound by the same rules as in the map table, and serialize
    // writes the members in this order.
    static constexpr std::array<Key<F>, 22> kKeys{{
        {"$schema", false, read_member<&F::schema>},
        {"kind", true, read_member<&F::kind>},
        {"version", true, read_member<&F::version>},
        {"mode", true, read_member<&F::mode>},
        {"scoreToWin", false, read_member<&F::score_to_win>},
        {"roundLimit", false, read_member<&F::round_limit>},
        {"respawns", false, read_member<&F::respawns>},
        {"respawnRounds", false, read_member<&F::respawn_rounds>},
        {"stepResetsFlag", false, read_member<&F::step_resets_flag>},
        {"flagsResetWithTime", false, read_member<&F::flags_reset_with_time>},
        {"flagResetRounds", false, read_member<&F::flag_reset_rounds>},
        {"flagHomeToScore", false, read_member<&F::flag_home_to_score>},
        {"areaSize", false, read_member<&F::area_size>},
        {"areaMoves", false, read_member<&F::area_moves>},
        {"areaMoveRounds", false, read_member<&F::area_move_rounds>},
        {"towerHealth", false, read_member<&F::tower_health>},
        {"towerEliminates", false, read_member<&F::tower_eliminates>},
        {"actWaitSeconds", false, read_member<&F::act_wait_seconds>},
        {"upgradeWaitSeconds", false, read_member<&F::upgrade_wait_seconds>},
        {"turnSeconds", false, read_member<&F::turn_seconds>},
        {"minSquadHalfStars", false, read_member<&F::min_squad_half_stars>},
        {"maxSquadHalfStars", false, read_member<&F::max_squad_half_stars>},
    }};
    return read_file(document, "ModeSettingsFile", kKeys);
}

Parsed<rules::ModeChoice> ModeSettingsFile::parsed_mode() const { return wire::parse_mode_choice(mode); }

// Carries only the rules that settings_for judges. The waits, the turn timer and the squad bounds
// are left out because validated checks them itself.
wire::SettingsFields ModeSettingsFile::settings_fields() const {
    wire::SettingsFields f;
    f.score_to_win = score_to_win;
    f.round_limit = round_limit;
    f.respawn_rounds = respawn_rounds;
    f.respawns = respawns;
    // For a random mode, values the file gives for these rules are dropped here, so they are
    // ignored and not checked.
    if (!is_random(mode)) {
        f.flag_reset_rounds = flag_reset_rounds;
        f.area_move_rounds = area_move_rounds;
        f.tower_health = tower_health;
        f.area_size = area_size;
        f.step_resets_flag = step_resets_flag;
        f.flags_reset_with_time = flags_reset_with_time;
        f.flag_home_to_score = flag_home_to_score;
        f.area_moves = area_moves;
        f.tower_eliminates = tower_eliminates;
    }
    return f;
}

Parsed<ModeSettingsFile> ModeSettingsFile::validated() const {
    if (const auto checked = check(SettingsFileKind::Mode, kind, version); !checked) return Fail(checked.error());
    const auto choice = parsed_mode();
    if (!choice) return Fail(choice.error());
    // A random choice has no single mode to check against, so Elimination stands in.
    const auto settings = settings_fields().settings_for(*choice, choice->value.value_or(rules::Mode::Elimination), 2);
    if (!settings) return Fail(settings.error());
    // Zero passes whatever the range is. For the wait before actions, 0 and 2 to 30 pass while 1
    // and 31 fail.
    const auto within = [](std::uint32_t v, std::uint32_t low, std::uint32_t high) {
        return v == 0 || (v >= low && v <= high);
    };
    // The fallbacks for absent waits repeat the numbers in defaults: 4, 120 and 0.
    const std::uint32_t act = act_wait_seconds.value_or(4);
    if (!within(act, 2, 30)) return Fail(fmt::format("a wait of {} seconds before actions is out of range", act));
    const std::uint32_t upgrade = upgrade_wait_seconds.value_or(120);
    if (!within(upgrade, 10, 300)) return Fail(fmt::format("a wait of {} seconds for upgrades is out of range", upgrade));
    const std::uint32_t turn = turn_seconds.value_or(0);
    if (!within(turn, 5, 120)) return Fail(fmt::format("a turn timer of {} seconds is out of range", turn));
    // The two bounds are checked together, with an absent one counted as 0.
    const auto bounds = rules::RatingBounds::checked(min_squad_half_stars.value_or(0), max_squad_half_stars.value_or(0));
    if (!bounds) return Fail(bounds.error());

    const bool random = choice->is_random();
    // Empties a rule for a random mode and otherwise wraps the resolved value, so absent rules
    // come out filled in when one mode is chosen.
    const auto unless_random = [random](auto value) {
        return random ? std::nullopt : std::optional(value);
    };
    // Unlike the map version, this starts from an empty file and not from a copy, so a field that
    // isn't assigned below is lost.
    ModeSettingsFile out;
    out.schema = schema_id();
    out.kind = kind_text(SettingsFileKind::Mode);
    out.version = 1;
    out.mode = wire::mode_choice_name(*choice);
    // Taken from the file and not from the resolved settings, so an absent score stays absent and
    // serialize omits it. The area size is treated the same way.
    out.score_to_win = score_to_win;
    // Having no round limit is stored as 0, which keeps the key a number in the written file.
    out.round_limit = settings->round_limit.value_or(0);
    out.respawns = settings->respawns;
    out.respawn_rounds = settings->respawn_rounds;
    out.step_resets_flag = unless_random(settings->step_resets_flag);
    out.flags_reset_with_time = unless_random(settings->flags_reset_with_time);
    out.flag_reset_rounds = unless_random(settings->flag_reset_rounds);
    out.flag_home_to_score = unless_random(settings->flag_home_to_score);
    out.area_size = random ? std::nullopt : area_size;
    out.area_moves = unless_random(settings->area_moves);
    out.area_move_rounds = unless_random(settings->area_move_rounds);
    out.tower_health = unless_random(settings->tower_health);
    out.tower_eliminates = unless_random(settings->tower_eliminates);
    out.act_wait_seconds = act;
    out.upgrade_wait_seconds = upgrade;
    out.turn_seconds = turn;
    out.min_squad_half_stars = bounds->min;
    out.max_squad_half_stars = bounds->max;
    return out;
}

// The score and the rules of particular modes are omitted when empty, so a validated random-mode
// file doesn't mention those rules. Settings shared by every mode appear as null when they have no
// value.
std::string ModeSettingsFile::serialize() const {
    Writer w;
    w.always("$schema", schema);
    w.always("kind", kind);
    w.always("version", version);
    w.always("mode", mode);
    w.if_present("scoreToWin", score_to_win);
    w.or_null("roundLimit", round_limit);
    w.or_null("respawns", respawns);
    w.or_null("respawnRounds", respawn_rounds);
    w.if_present("stepResetsFlag", step_resets_flag);
    w.if_present("flagsResetWithTime", flags_reset_with_time);
    w.if_present("flagResetRounds", flag_reset_rounds);
    w.if_present("flagHomeToScore", flag_home_to_score);
    w.if_present("areaSize", area_size);
    w.if_present("areaMoves", area_moves);
    w.if_present("areaMoveRounds", area_move_rounds);
    w.if_present("towerHealth", tower_health);
    w.if_present("towerEliminates", tower_eliminates);
    w.or_null("actWaitSeconds", act_wait_seconds);
    w.or_null("upgradeWaitSeconds", upgrade_wait_seconds);
    w.or_null("turnSeconds", turn_seconds);
    w.or_null("minSquadHalfStars", min_squad_half_stars);
    w.or_null("maxSquadHalfStars", max_squad_half_stars);
    return w.pretty();
}

}  // namespace zorv_rules::settings_file
