// Map and mode settings files: recognition, reading, validation and pretty writing.

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "error_text.hpp"
#include "platform/special_files.hpp"
#include "zorv_rules/settings_file.hpp"

namespace zorv_rules::settings_file {
namespace {

using rules::MapChoice;
using rules::Mode;
using rules::ModeChoice;

using zorv_rules::testing::error_of;

// Reads a file from the ZORV_TEST_DATA folder byte for byte; binary mode leaves line endings
// untranslated, so comparisons with serialized text are exact. A file that cannot be opened gives
// an empty string instead of an error, so a wrong name or folder shows up as a text mismatch in
// PrettyOutput.
std::string golden(const char* name) {
    std::ifstream in(std::filesystem::path(ZORV_TEST_DATA) / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Folds both stages into one result: a syntax error from the parser and a field error from the
// conversion reach the caller in the same form. It does not call validated(), which is why the
// cases below can use a kind of "k" and still be read.
Parsed<MapSettingsFile> map_file(std::string_view json) {
    const auto document = Document::parse(json);
    if (!document) return std::unexpected(document.error());
    return MapSettingsFile::from_json_value(*document);
}

Parsed<ModeSettingsFile> mode_file(std::string_view json) {
    const auto document = Document::parse(json);
    if (!document) return std::unexpected(document.error());
    return ModeSettingsFile::from_json_value(*document);
}

TEST(SettingsFile, Recognition) {
    // The whole text is parsed before its kind is judged, so a syntax error anywhere wins over a
    // kind that would have been recognised.
    const auto kind = [](std::string_view json) -> Parsed<SettingsFileKind> {
        const auto document = Document::parse(json);
        if (!document) return std::unexpected(document.error());
        return kind_of(document->kind);
    };
    // One message serves three situations: no kind at all, a kind that is not a string, and a root
    // value that is not an object.
    const std::string none = "the file names no kind; it is not a Vantreth settings file";
    EXPECT_EQ(error_of(kind(R"({"version":1})")), none);
    EXPECT_EQ(error_of(kind(R"({"kind":3})")), none);
    EXPECT_EQ(error_of(kind(R"([1,2])")), none);
    EXPECT_EQ(kind(R"({"kind":"zorv.map_settings"})"), SettingsFileKind::Map);
    EXPECT_EQ(kind(R"( {"a":[{}],"kind":"zorv.mode_settings"} )"), SettingsFileKind::Mode);
    // Kinds are compared with case; one capital letter is enough to make the file a stranger, and
    // the message quotes the text as found.
    EXPECT_EQ(error_of(kind(R"({"kind":"Zorv.map_settings"})")),
              "\"Zorv.map_settings\" is not a Vantreth settings file; expected \"zorv.mode_settings\" or "
              "\"zorv.map_settings\"");
    // Columns count from 1 and point at what follows the comma: the comma is character 28 and the
    // closing brace is 29.
    EXPECT_EQ(error_of(kind(R"({"kind":"zorv.map_settings",})")), "trailing comma at line 1 column 29");

    // The arguments are the kind the caller wants, then the kind and the version found in the
    // file.
    EXPECT_EQ(error_of(check(SettingsFileKind::Map, "zorv.mode_settings", 1)),
              "this is not a Map Settings file: its kind is \"zorv.mode_settings\", not \"zorv.map_settings\"");
    // Version 1 is the only one accepted: 2 is reported as too new and 0 as nonexistent, each with
    // its own message.
    EXPECT_EQ(error_of(check(SettingsFileKind::Mode, "zorv.mode_settings", 2)),
              "this Game Mode Settings file is version 2, from a later version of the game, which reads up to "
              "version 1");
    EXPECT_EQ(error_of(check(SettingsFileKind::Mode, "zorv.mode_settings", 0)),
              "Game Mode Settings version 0 does not exist");
    EXPECT_TRUE(check(SettingsFileKind::Map, "zorv.map_settings", 1));
}

TEST(SettingsFile, Reading) {
    // Four reading rules in one text: an unknown field is skipped with its nested content, a null
    // optional reads as unset, a missing schema gets the default id, and a missing creature list
    // is empty.
    const auto read = map_file(R"({"kind":"zorv.map_settings","version":1,"map":"random","extra":{"a":[1]},
                                   "width":12,"stream":null})");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->schema, MapSettingsFile::schema_id());
    EXPECT_EQ(read->width, 12);
    EXPECT_EQ(read->stream, std::nullopt);
    EXPECT_TRUE(read->disabled_creatures.empty());

    struct Case {
        const char* json;
        const char* error;
    };
    // Optional fields may be null, but the schema and the creature list may only be left out, not
    // nulled. Numbers are checked against the field's width, so 200 fails as an i8, whose top is
    // 127. A file may also be an array holding the fields by position: two elements stop before
    // the required map, while in the last array row the 5 is a twelfth element after the eleven
    // that belong there.
    const Case cases[] = {
        {R"({})", "missing field `kind`"},
        {R"({"version":1})", "missing field `kind`"},
        {R"({"kind":"zorv.map_settings","version":1})", "missing field `map`"},
        {R"({"$schema":null,"kind":"k","version":1,"map":"random"})", "invalid type: null, expected a string"},
        {R"({"kind":"k","version":1,"map":"random","disabledCreatures":null})", "invalid type: null, expected a sequence"},
        {R"({"kind":"k","version":1,"map":"random","width":200})", "invalid value: integer `200`, expected i8"},
        {R"({"kind":"k","version":-1,"map":"random"})", "invalid value: integer `-1`, expected u32"},
        {R"({"kind":"k","version":1.5,"map":"random"})", "invalid type: floating point `1.5`, expected u32"},
        {R"({"kind":"k","version":1,"map":"random","creatures":-2})", "invalid value: integer `-2`, expected u64"},
        {R"({"kind":"k","version":1,"map":"random","autoSize":"yes"})", "invalid type: string \"yes\", expected a boolean"},
        {R"([null,"k",1,"random"])", "invalid type: null, expected a string"},
        {R"([])", "invalid length 0, expected struct MapSettingsFile with 11 elements"},
        {R"(["s","k"])", "invalid length 2, expected struct MapSettingsFile with 11 elements"},
        {R"(["s","k",1,"random",null,null,null,null,null,null,[],5])", "trailing characters"},
        {R"("map")", "invalid type: string \"map\", expected struct MapSettingsFile"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(map_file(c.json)), c.error) << c.json;

    // This is 2^64 - 1, the largest u64. A detour through a double would round it up to 2^64, so
    // the reader has to keep integers exact. Reading also sets no game limit; that comes with
    // validated(), which refuses as few as 5 creatures.
    const auto big = map_file(R"({"kind":"k","version":1,"map":"random","creatures":18446744073709551615})");
    ASSERT_TRUE(big) << big.error();
    EXPECT_EQ(big->creatures, UINT64_MAX);
    // An array may end early once schema, kind, version and map are present; the optional fields
    // after them stay unset. The schema text is kept as written here and is replaced only by
    // validated().
    const auto short_array = map_file(R"(["any","zorv.map_settings",1,"void_stage"])");
    ASSERT_TRUE(short_array) << short_array.error();
    EXPECT_EQ(short_array->schema, "any");
    EXPECT_EQ(short_array->creatures, std::nullopt);
    EXPECT_EQ(short_array->map, "void_stage");
    // The mode must be the fourth element, so three are too few; the message gives the number
    // found and the full number of fields.
    EXPECT_EQ(error_of(mode_file(R"(["s","zorv.mode_settings",1])")),
              "invalid length 3, expected struct ModeSettingsFile with 22 elements");
    // 256 is one past the top of a u8. It is refused while reading, before the range rules of
    // validated() are reached.
    EXPECT_EQ(error_of(mode_file(R"({"kind":"k","version":1,"mode":"random","areaSize":256})")),
              "invalid value: integer `256`, expected u8");
}

TEST(SettingsFile, MapValidation) {
    // Starts from defaults that pass validation and applies one change, so an error can only come
    // from that change. Each call works on its own copy, and no case sees another's edits.
    const auto with = [](std::function<void(MapSettingsFile&)> change) {
        MapSettingsFile f = MapSettingsFile::defaults(MapChoice::one(rules::Map::VolcanicEdge));
        // Cleared so that validated() has to work the value out from the sides. The cases that
        // need a stated choice set it themselves.
        f.auto_size.reset();
        change(f);
        return f.validated();
    };
    struct Case {
        const char* error;
        std::function<void(MapSettingsFile&)> change;
    };
    // A row with two changes uses the first to reach a later rule: a width of 12 is valid, so the
    // height of -3 is what gets reported. Creature names are checked twice, first that the kind
    // exists at all ("Slime" does not) and then that it lives on the chosen map. With a random map
    // there is no map name to print, so the message says "the map's".
    const Case cases[] = {
        {"this is not a Map Settings file: its kind is \"zorv.mode_settings\", not \"zorv.map_settings\"",
         [](auto& f) { f.kind = "zorv.mode_settings"; }},
        {"unknown map \"moon\"", [](auto& f) { f.map = "moon"; }},
        {"a board side of 20 is out of range; sides run from 6 to 18", [](auto& f) { f.width = 20; }},
        {"a board side of -3 is out of range; sides run from 6 to 18", [](auto& f) { f.width = 12; f.height = -3; }},
        {"a board that does not size itself needs a width and a height",
         [](auto& f) { f.width = 12; f.auto_size = false; }},
        {"5 creatures is out of range", [](auto& f) { f.creatures = 5; }},
        {"unknown creature kind \"Slime\"", [](auto& f) { f.disabled_creatures = {"Slime"}; }},
        {"slime is not one of VOLCANIC EDGE's creatures", [](auto& f) { f.disabled_creatures = {"slime"}; }},
        {"slime is not one of the map's creatures", [](auto& f) { f.map = "random"; f.disabled_creatures = {"slime"}; }},
        {"unknown stream choice \"on\"", [](auto& f) { f.stream = "on"; }},
        {"unknown terrain amount \"much\"", [](auto& f) { f.terrain = "much"; }},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(with(c.change)), c.error);

    // With auto size unset, two given sides mean a fixed board, so it becomes false. With only one
    // side it becomes true, and the missing side stays unset.
    const auto sized = with([](auto& f) { f.width = 12; f.height = 10; });
    ASSERT_TRUE(sized) << sized.error();
    EXPECT_EQ(sized->auto_size, false);
    const auto wide = with([](auto& f) { f.width = 12; });
    ASSERT_TRUE(wide) << wide.error();
    EXPECT_EQ(wide->auto_size, true);
    EXPECT_EQ(wide->width, 12);
    EXPECT_EQ(wide->height, std::nullopt);

    const auto creatures = with([](auto& f) {
        f.schema = "anything";
        f.stream.reset();
        f.terrain.reset();
        f.creatures.reset();
        // Validation removes the duplicate and returns the names in an order of its own, not the
        // order typed: three entries become rock_golem, then magma_toad.
        f.disabled_creatures = {"magma_toad", "rock_golem", "magma_toad"};
    });
    ASSERT_TRUE(creatures) << creatures.error();
    EXPECT_EQ(creatures->disabled_creatures, (std::vector<std::string>{"rock_golem", "magma_toad"}));
    EXPECT_EQ(creatures->schema, MapSettingsFile::schema_id());
    EXPECT_EQ(creatures->stream, "enabled");
    EXPECT_EQ(creatures->terrain, "heavy");
    EXPECT_EQ(creatures->creatures, 2u);
    // The names turn into one flag per creature of the map, where false means disabled. Two
    // disabled names leave only the middle flag on.
    EXPECT_EQ(creatures->board_fields().board(rules::Map::VolcanicEdge)->creatures,
              (std::array{false, true, false}));
}

TEST(SettingsFile, ModeValidation) {
    // The choice is a parameter because the defaults and some of the rules depend on the mode.
    const auto with = [](ModeChoice choice, std::function<void(ModeSettingsFile&)> change) {
        ModeSettingsFile f = ModeSettingsFile::defaults(choice);
        change(f);
        return f.validated();
    };
    const auto capture = ModeChoice::one(Mode::CaptureTheFlag);
    struct Case {
        ModeChoice choice;
        const char* error;
        std::function<void(ModeSettingsFile&)> change;
    };
    // In the first rating row both bounds are bad, and the minimum is the one reported, so it is
    // checked first. Here 0 for the score and the round limit means "none", and having neither is
    // refused because capture the flag has no other end.
    const Case cases[] = {
        {capture, "Game Mode Settings version 0 does not exist", [](auto& f) { f.version = 0; }},
        {capture, "unknown mode \"Payload\"", [](auto& f) { f.mode = "Payload"; }},
        {capture, "a wait of 1 seconds before actions is out of range", [](auto& f) { f.act_wait_seconds = 1; }},
        {capture, "a wait of 31 seconds before actions is out of range", [](auto& f) { f.act_wait_seconds = 31; }},
        {capture, "a wait of 9 seconds for upgrades is out of range", [](auto& f) { f.upgrade_wait_seconds = 9; }},
        {capture, "a turn timer of 4 seconds is out of range", [](auto& f) { f.turn_seconds = 4; }},
        {capture, "a minimum combined rating of 2 half stars is out of range",
         [](auto& f) { f.min_squad_half_stars = 2; f.max_squad_half_stars = 99; }},
        {capture, "the minimum combined rating lies above the maximum",
         [](auto& f) { f.min_squad_half_stars = 8; f.max_squad_half_stars = 4; }},
        {ModeChoice::one(Mode::TowerDefense), "tower health 99 is out of range", [](auto& f) { f.tower_health = 99; }},
        {capture, "a match needs a score to win or a round limit, unless it plays Elimination without respawns",
         [](auto& f) { f.score_to_win = 0; f.round_limit = 0; }},
        {capture, "round limit 3 is out of range", [](auto& f) { f.round_limit = 3; }},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(with(c.choice, c.change)), c.error);
    // The allowed waits have a gap: 0 is accepted and so is 2, but 1 is not.
    for (const std::uint32_t ok : {0u, 2u}) EXPECT_TRUE(with(capture, [ok](auto& f) { f.act_wait_seconds = ok; }));
    EXPECT_TRUE(with(capture, [](auto& f) { f.upgrade_wait_seconds = 300; }));

    // With a random mode these two fields are dropped instead of checked. A tower health of 99 is
    // refused for tower defense but simply vanishes here.
    const auto random = with(ModeChoice::random(), [](auto& f) { f.tower_health = 99; f.area_size = 9; });
    ASSERT_TRUE(random) << random.error();
    EXPECT_EQ(random->tower_health, std::nullopt);
    EXPECT_EQ(random->area_size, std::nullopt);

    // Unset fields are not all treated alike: the round limit becomes 20 and the action wait 4,
    // while the score to win stays unset.
    const auto no_limits = with(capture, [](auto& f) { f.round_limit.reset(); f.act_wait_seconds.reset(); });
    ASSERT_TRUE(no_limits) << no_limits.error();
    EXPECT_EQ(no_limits->round_limit, 20u);
    EXPECT_EQ(no_limits->act_wait_seconds, 4u);
    EXPECT_EQ(no_limits->score_to_win, std::nullopt);
    // An explicit 0 is kept and is not replaced by the default of 20, so unset and 0 must stay
    // distinct. It passes because the score is unset, which does not count as "no score".
    const auto zero_limit = with(capture, [](auto& f) { f.round_limit = 0; });
    ASSERT_TRUE(zero_limit) << zero_limit.error();
    EXPECT_EQ(zero_limit->round_limit, 0u);
    const auto open = with(ModeChoice::one(Mode::Elimination), [](auto& f) {
        f.score_to_win = 0;
        f.round_limit = 0;
        f.respawns = false;
    });
    ASSERT_TRUE(open) << open.error();
    EXPECT_EQ(open->score_to_win, 0u);

    const auto fields = ModeSettingsFile::defaults(ModeChoice::random()).settings_fields();
    EXPECT_EQ(fields.respawns, true);
    EXPECT_EQ(fields.tower_health, std::nullopt);
    EXPECT_EQ(fields.creatures, std::nullopt);
}

TEST(SettingsFile, PrettyOutput) {
    EXPECT_EQ(MapSettingsFile::defaults(MapChoice::random()).serialize(), golden("map_settings_random.json"));
    EXPECT_EQ(ModeSettingsFile::defaults(ModeChoice::one(Mode::CaptureTheFlag)).serialize(),
              golden("mode_settings_capture_the_flag.json"));
    const std::string random = ModeSettingsFile::defaults(ModeChoice::random()).serialize();
    // Fields that a random mode cannot fix are left out of the text by name, not written as null.
    EXPECT_EQ(random.find("towerHealth"), std::string::npos);
    EXPECT_EQ(random.find("scoreToWin"), std::string::npos);

    MapSettingsFile f = MapSettingsFile::defaults(MapChoice::one(rules::Map::WildTundra));
    f.auto_size.reset();
    f.stream.reset();
    f.height = 9;
    f.disabled_creatures = {"yeti", "snow_hare"};
    const std::string text = f.serialize();
    // In a map file, by contrast, a cleared optional is written as null. The search spans three
    // lines, so it also pins the field order and the two-space indent.
    EXPECT_NE(text.find("\"autoSize\": null,\n  \"height\": 9,\n  \"stream\": null,"), std::string::npos) << text;
    // The names keep the order they were given in; only validated() reorders them.
    EXPECT_NE(text.find("\"disabledCreatures\": [\n    \"yeti\",\n    \"snow_hare\"\n  ]\n}"), std::string::npos) << text;
    EXPECT_EQ(map_file(text), f);

    // Texts that look like structure stay texts.
    f.map = "a,[b]\"{c}:\n";
    // An empty text, a lone bracket and a trailing backslash. The backslash must be escaped in the
    // output, or it would swallow the closing quote and the text could not be read back.
    f.disabled_creatures = {"", "]", "x\\"};
    EXPECT_EQ(map_file(f.serialize()), f) << f.serialize();

    const auto mode = ModeSettingsFile::defaults(ModeChoice::one(Mode::Payload));
    EXPECT_EQ(mode_file(mode.serialize()), mode);
}

TEST(SettingsFile, OversizedFilesAreRefusedUnread) {
    const auto path = std::filesystem::temp_directory_path() / "zorv_settings_file_test.json";
    {
        // The inner block closes the stream, so all 2048 bytes are on disk before the size is
        // looked at.
        std::ofstream out(path, std::ios::binary);
        out << std::string(2048, ' ');
    }
    EXPECT_EQ(read_capped(path, 4096)->size(), 2048u);
    // The file exceeds the cap by size, so it is refused with both numbers instead of being cut to
    // the first 1024 bytes.
    EXPECT_EQ(error_of(read_capped(path, 1024)),
              "the file holds 2048 bytes, more than the 1024 bytes this game reads from it");
    std::filesystem::remove(path);
    // A path that no longer exists gives an error result too, not an empty text.
    EXPECT_FALSE(read_capped(path, 1024));
}

TEST(SettingsFile, SpecialFilesAreRefusedAtOnce) {
    // Declared before the special files made inside it, so it is destroyed after them. Each row
    // brings its own expected message along with its path.
    const platform::testing::TempFolder dir;
    const platform::testing::SpecialFiles special(dir.path, kMaxSettingsFileBytes);
    for (const auto& row : special.rows())
        EXPECT_EQ(error_of(read_capped(row.path, kMaxSettingsFileBytes)), row.error) << row.path.filename();
}

}  // namespace
}  // namespace zorv_rules::settings_file
