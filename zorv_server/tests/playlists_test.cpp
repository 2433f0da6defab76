// The server's playlists as the client reads them: every one passes the matchmaking page's
// preview (the copies read and validated as settings files, then the rules and the board for the
// playlist's squads), and a match built from one plays its mode on its board with its squads.

#include "../src/play/playlists.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "server_records/playlist.hpp"
#include "zorv_rules/settings_file.hpp"

namespace zorv_server {
namespace {

namespace api = zorv_server_api;
namespace files = zorv_rules::settings_file;
namespace rules = zorv_rules::rules;
namespace wire = zorv_rules::wire;

// The preview's own path, step for step: the copy written as JSON, read as the settings file of
// its kind and validated.
template <class File, class Copy>
std::expected<File, std::string> as_file(const Copy& copy) {
    std::string json;
    copy.serialize(json);
    const auto document = files::Document::parse(json);
    if (!document) return std::unexpected(document.error());
    if (const auto kind = files::kind_of(document->kind); !kind) return std::unexpected(kind.error());
    const auto file = File::from_json_value(*document);
    if (!file) return std::unexpected(file.error());
    return file->validated();
}

// What the matchmaking page does with a playlist before it shows its card: none, or the
// sentence it would show.
std::optional<std::string> preview_fault(const api::Playlist& p) {
    const auto mode = as_file<files::ModeSettingsFile>(p.modeSettings);
    if (!mode) return mode.error();
    const auto map = as_file<files::MapSettingsFile>(p.mapSettings);
    if (!map) return map.error();
    const std::size_t squads = p.players < 0 ? 2 : static_cast<std::size_t>(p.players);
    const auto mode_choice = mode->parsed_mode();
    if (!mode_choice) return mode_choice.error();
    const auto map_choice = map->parsed_map();
    if (!map_choice) return map_choice.error();
    const auto settings = mode->settings_fields().settings_for(
        *mode_choice, mode_choice->value.value_or(rules::Mode::Elimination), squads);
    if (!settings) return settings.error();
    const auto fields = map->board_fields();
    const auto board = map_choice->value ? fields.board(*map_choice->value)
                                         : fields.for_random_map().board(rules::Map::EvergreenForest);
    if (!board) return board.error();
    return std::nullopt;
}

std::vector<api::Playlist> served() {
    std::vector<api::Playlist> out;
    for (const auto& row : playlists::table()) out.push_back(playlists::record(row));
    // The list goes out through its writer and comes back through the client's reader.
    api::PlaylistList list{out};
    std::string text;
    list.serialize(text);
    const auto read = api::read_playlist_list_json(text);
    EXPECT_TRUE(read.has_value()) << (read ? "" : read.error());
    return read ? read->playlists : std::vector<api::Playlist>{};
}

TEST(Playlists, EveryOnePassesTheClientsPreview) {
    const auto list = served();
    ASSERT_FALSE(list.empty());
    for (const auto& p : list) EXPECT_EQ(preview_fault(p), std::nullopt) << p.id;
}

TEST(Playlists, CoverEveryModeWithTheirOwnIds) {
    std::set<std::string> ids, modes;
    for (const auto& p : served()) {
        EXPECT_TRUE(ids.insert(p.id).second) << "a second playlist " << p.id;
        EXPECT_FALSE(p.title.empty()) << p.id;
        EXPECT_FALSE(p.description.empty()) << p.id;
        EXPECT_GE(p.players, 2) << p.id;
        EXPECT_LE(p.players, 6) << p.id;
        modes.insert(p.modeSettings.mode);
        EXPECT_EQ(playlists::find(p.id), &playlists::table()[ids.size() - 1]) << p.id;
    }
    for (std::string_view mode :
         {"elimination", "capture_the_flag", "area_capture", "tower_defense", "payload"})
        EXPECT_TRUE(modes.contains(std::string(mode))) << mode;
    EXPECT_EQ(playlists::find("no_such_playlist"), nullptr);
}

TEST(Playlists, AMatchPlaysThePlaylistsModeOnItsBoard) {
    for (const auto& row : playlists::table()) {
        const auto r = playlists::rules_of(playlists::record(row));
        ASSERT_TRUE(r.has_value()) << row.id << ": " << r.error();
        const std::vector<std::array<rules::Kind, 3>> kinds(static_cast<std::size_t>(row.players),
                                                            {rules::Kind{}, rules::Kind{}, rules::Kind{}});
        for (const std::uint64_t seed : {1ull, 77ull, 0xdeadbeefull}) {
            const auto m = playlists::build(*r, seed, kinds);
            ASSERT_TRUE(m.has_value()) << row.id << ": " << m.error();
            EXPECT_EQ(m->robots.size(), 3u * static_cast<std::size_t>(row.players)) << row.id;
            if (row.width) {
                EXPECT_EQ(m->size.width, *row.width) << row.id;
                EXPECT_EQ(m->size.height, *row.height) << row.id;
            } else {
                EXPECT_EQ(m->size.width, rules::Size::recommended(static_cast<std::size_t>(row.players)))
                    << row.id;
            }
            if (row.mode != "random") {
                EXPECT_EQ(rules::wire_name(m->mode), row.mode) << row.id;
            }
            if (row.map != "random") {
                EXPECT_EQ(rules::wire_name(m->map), row.map) << row.id;
            }
            EXPECT_EQ(m->settings.round_limit, std::optional<std::uint32_t>(row.round_limit)) << row.id;
            // The state the client rebuilds is this very match.
            const auto back = wire::from_state(wire::to_state(*m));
            ASSERT_TRUE(back.has_value()) << row.id;
            EXPECT_EQ(*back, *m) << row.id;
        }
    }
}

// A copy the settings files refuse gives the sentence the page would show.
TEST(Playlists, ACopyTheFilesRefuseGivesTheirSentence) {
    struct Case {
        const char* what;
        void (*change)(api::Playlist&);
        std::string_view sentence;
    };
    const Case cases[] = {
        {"a side too long", [](api::Playlist& p) { p.mapSettings.width = 20; },
         "a board side of 20 is out of range; sides run from 6 to 18"},
        {"too many creatures", [](api::Playlist& p) { p.mapSettings.creatures = 5; },
         "5 creatures is out of range"},
        {"a turn timer too short", [](api::Playlist& p) { p.modeSettings.turnSeconds = 4; },
         "a turn timer of 4 seconds is out of range"},
        {"a wait to act too short", [](api::Playlist& p) { p.modeSettings.actWaitSeconds = 1; },
         "a wait of 1 seconds before actions is out of range"},
    };
    for (const auto& c : cases) {
        auto p = playlists::record(playlists::table().front());
        c.change(p);
        const auto r = playlists::rules_of(p);
        ASSERT_FALSE(r.has_value()) << c.what;
        EXPECT_EQ(r.error(), c.sentence) << c.what;
        EXPECT_EQ(preview_fault(p), std::optional<std::string>(c.sentence)) << c.what;
    }
}

}  // namespace
}  // namespace zorv_server
