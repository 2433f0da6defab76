// A playlist's copies of the settings files, as the server sends them, become settings files
// that the file reader takes and validation passes.
#include <gtest/gtest.h>

#include <string>

#include "server_records/playlist.hpp"
#include "zorv_rules/settings_file.hpp"

namespace {

namespace files = zorv_rules::settings_file;

// Takes the same path as a file on disk: write the copy as text, parse it, read the fields, then
// validate. The first step to fail ends the chain and its message is returned, so a test can tell
// from the text what was refused. File has to be named by the caller, while Copy is deduced from
// the argument.
template <class File, class Copy>
files::Parsed<File> through_file(const Copy& copy) {
    std::string text;
    copy.serialize(text);
    const auto document = files::Document::parse(text);
    if (!document) return std::unexpected(document.error());
    const auto file = File::from_json_value(*document);
    if (!file) return std::unexpected(file.error());
    return file->validated();
}

zorv_server_api::MapSettingsFile map_copy() {
    zorv_server_api::MapSettingsFile copy;
    copy.kind = "zorv.map_settings";
    copy.version = 1;
    copy.map = "volcanic_edge";
    copy.autoSize = false;
    copy.width = 12;
    copy.height = 10;
    copy.creatures = 3;
    copy.stream = "disabled";
    copy.terrain = "light";
    copy.disabledCreatures = {"cinder_crab"};
    return copy;
}

zorv_server_api::ModeSettingsFile mode_copy() {
    zorv_server_api::ModeSettingsFile copy;
    copy.kind = "zorv.mode_settings";
    copy.version = 1;
    copy.mode = "capture_the_flag";
    copy.roundLimit = 20;
    copy.respawns = true;
    copy.respawnRounds = 3;
    copy.flagResetRounds = 2;
    copy.towerHealth = 8;
    return copy;
}

TEST(PlaylistCopy, MapAndModeCopiesPassAsSettingsFiles) {
    const auto map = through_file<files::MapSettingsFile>(map_copy());
    // The message is evaluated only when the assertion fails, so error() is not called on a result
    // that holds a value.
    ASSERT_TRUE(map) << map.error();
    EXPECT_EQ(map->width, 12);
    EXPECT_EQ(map->height, 10);
    const auto mode = through_file<files::ModeSettingsFile>(mode_copy());
    ASSERT_TRUE(mode) << mode.error();
    EXPECT_EQ(mode->round_limit, 20u);
}

TEST(PlaylistCopy, ACopyOutsideTheRulesIsRefusedWithTheFileMessage) {
    auto mode = mode_copy();
    // Only this value differs from the accepted copy, so the refusal must come from it, and the
    // message has to quote it.
    mode.roundLimit = 99;
    const auto refused_mode = through_file<files::ModeSettingsFile>(mode);
    ASSERT_FALSE(refused_mode);
    EXPECT_NE(refused_mode.error().find("99"), std::string::npos) << refused_mode.error();
    auto map = map_copy();
    // The fields still describe a map; the kind alone makes the reader refuse the copy.
    map.kind = "zorv.mode_settings";
    const auto refused_map = through_file<files::MapSettingsFile>(map);
    ASSERT_FALSE(refused_map);
    EXPECT_NE(refused_map.error().find("mode"), std::string::npos) << refused_map.error();
}

}  // namespace
