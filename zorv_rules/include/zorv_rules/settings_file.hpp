#pragma once
// The map and mode settings files a player saves from a lobby and loads back: the envelope
// ($schema, kind, version) and flat setting keys, read from a parsed JSON document, validated
// into normalised copies and written pretty.
//
// Loading a file: Document::parse on its bytes, kind_of(document.kind), then the file of that
// kind by from_json_value, then validated.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zorv_rules/rules/settings.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_rules::settings_file {

template <class T>
using Parsed = std::expected<T, std::string>;

// The largest settings file read; a file from a user may be anything.
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{1} << 20;

// The bytes of a regular file of at most `cap` bytes, with platform::read_file's messages: a
// larger file, a named pipe or a device is refused at once, before anything is read.
Parsed<std::string> read_capped(const std::filesystem::path& path, std::size_t cap);

// One JSON value that passed the syntax parse, with its top-level `kind` when that is a text.
struct Document {
    std::string text;
    std::optional<std::string> kind{};

    // Syntax faults carry their line and column.
    static Parsed<Document> parse(std::string_view bytes);
};

using rules::SettingsFileKind;

// "Game Mode Settings", "Map Settings".
std::string_view display_name(SettingsFileKind kind);
// "zorv.mode_settings", "zorv.map_settings".
std::string_view kind_text(SettingsFileKind kind);
// Which file the document's kind names.
Parsed<SettingsFileKind> kind_of(std::optional<std::string_view> kind);
// The file's kind text and version against what this game reads.
Parsed<std::monostate> check(SettingsFileKind kind, std::string_view text, std::uint32_t version);

struct MapSettingsFile {
    std::string schema{};
    std::string kind{};
    std::uint32_t version = 0;
    std::string map{};  // "random" or a map wire name
    std::optional<bool> auto_size{};
    std::optional<std::int8_t> width{};
    std::optional<std::int8_t> height{};
    std::optional<std::string> stream{};
    std::optional<std::string> terrain{};
    std::optional<std::uint64_t> creatures{};
    std::vector<std::string> disabled_creatures{};

    friend bool operator==(const MapSettingsFile&, const MapSettingsFile&) = default;

    static std::string_view schema_id();
    static MapSettingsFile defaults(rules::MapChoice map);
    static Parsed<MapSettingsFile> from_json_value(const Document& document);

    Parsed<rules::MapChoice> parsed_map() const;
    wire::BoardFields board_fields() const;
    // A normalised copy, or the first failing check's sentence.
    Parsed<MapSettingsFile> validated() const;
    // Pretty JSON, keys in file order.
    std::string serialize() const;
};

struct ModeSettingsFile {
    std::string schema{};
    std::string kind{};
    std::uint32_t version = 0;
    std::string mode{};  // "random" or a mode wire name
    std::optional<std::uint32_t> score_to_win{};
    std::optional<std::uint32_t> round_limit{};
    std::optional<bool> respawns{};
    std::optional<std::uint32_t> respawn_rounds{};
    std::optional<bool> step_resets_flag{};
    std::optional<bool> flags_reset_with_time{};
    std::optional<std::uint32_t> flag_reset_rounds{};
    std::optional<bool> flag_home_to_score{};
    std::optional<std::uint8_t> area_size{};
    std::optional<bool> area_moves{};
    std::optional<std::uint32_t> area_move_rounds{};
    std::optional<std::uint32_t> tower_health{};
    std::optional<bool> tower_eliminates{};
    std::optional<std::uint32_t> act_wait_seconds{};
    std::optional<std::uint32_t> upgrade_wait_seconds{};
    std::optional<std::uint32_t> turn_seconds{};
    std::optional<std::uint32_t> min_squad_half_stars{};
    std::optional<std::uint32_t> max_squad_half_stars{};

    friend bool operator==(const ModeSettingsFile&, const ModeSettingsFile&) = default;

    static std::string_view schema_id();
    static ModeSettingsFile defaults(rules::ModeChoice mode);
    static Parsed<ModeSettingsFile> from_json_value(const Document& document);

    Parsed<rules::ModeChoice> parsed_mode() const;
    wire::SettingsFields settings_fields() const;
    Parsed<ModeSettingsFile> validated() const;
    std::string serialize() const;
};

}  // namespace zorv_rules::settings_file
