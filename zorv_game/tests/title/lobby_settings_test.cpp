/*
 * Checks the host's lobby edits and what a finished settings-file task does to the lobby. An edit
 * action changes the session's own lobby record at once and queues an update with the fields it
 * touches, and an edit that would change nothing queues nothing. LobbyEdits presses actions
 * against a prepared lobby; SettingsFileOutcomes adds the receiving system and feeds it results
 * that are already complete. Later steps of a test build on the record the earlier ones left, so
 * their order matters.
 */
#include <gtest/gtest.h>

#include <future>

#include "menu_fixture.hpp"
#include "zorv_game/net/wire.hpp"
#include "zorv_rules/settings_file.hpp"

namespace zorv_game::screen::title {
namespace {

using testing::MenuTest;
using Lines = std::vector<std::string>;
using zorv_rules::rules::Map;
using zorv_rules::rules::MapChoice;
using zorv_rules::rules::Mode;
using zorv_rules::rules::ModeChoice;
using Kind = zorv_rules::rules::SettingsFileKind;

class LobbyEdits : public MenuTest {
protected:
    void SetUp() override {
        sign_in();
        auto& record = lobby_record("p1", {{"player", "p1"}, {"ai", "p1"}});
        // The braces fill auto-size, height and map id first and the width last: the board starts
        // auto-sized, 10 wide and 8 high.
        record.map = {true, 8, "evergreen_forest", "", 10};
        record.mode = "elimination";
        record.creatures = 2;
        record.stream = "enabled";
        record.terrain = "heavy";
        get<Screen>() = Screen::Lobby;
    }
    zorv_server_api::Lobby& copy() { return *session().lobby; }
    // The line describe gives for a settings update to lobby L1. The JSON is compared as text, so
    // the order of its keys counts.
    static std::string update(std::string_view body) { return fmt::format("edit L1 update {}", body); }
};

TEST_F(LobbyEdits, ScoreModeAndMap) {
    copy().scoreToWinAuto = true;
    copy().scoreToWin = 5;
    press(Action::SetScore(-1));
    EXPECT_TRUE(jobs().empty());
    // 5 is already the stored score, yet this is an edit, because it turns the automatic score
    // off; both fields go out.
    press(Action::SetScore(5));
    EXPECT_EQ(jobs(), (Lines{update(R"({"scoreToWin":5,"scoreToWinAuto":false})")}));
    EXPECT_FALSE(copy().scoreToWinAuto);

    session().in_flight = 0;
    copy().scoreToWinAuto = true;
    // 99 is planted so that a recomputed score shows. The update names the mode alone, while the
    // local record also takes the default score.
    copy().scoreToWin = 99;
    press(Action::PickGameMode(ModeChoice::random()));
    EXPECT_EQ(jobs(), (Lines{update(R"({"mode":"random"})")}));
    EXPECT_EQ(copy().scoreToWin,
              static_cast<std::int32_t>(zorv_rules::rules::Settings::default_score(Mode::Elimination, 2)));

    // The forest is the current map, so picking it is no edit.
    press(Action::PickMap(MapChoice::one(Map::EvergreenForest)));
    EXPECT_TRUE(jobs().empty());
    press(Action::PickMap(MapChoice::one(Map::VolcanicEdge)));
    EXPECT_EQ(jobs(), (Lines{update(R"({"map":"volcanic_edge"})")}));
    EXPECT_EQ(copy().map.width, 10) << "the size stays";
}

TEST_F(LobbyEdits, CreaturesAndMapDefaults) {
    copy().disabledCreatures = {"yeti", "quillhog"};
    // The toggle adds puffcap and keeps quillhog, but yeti falls out of the list.
    press(Action::ToggleCreatureKind(zorv_rules::rules::CreatureKind{5}));  // puffcap
    EXPECT_EQ(copy().disabledCreatures, (std::vector<std::string>{"quillhog", "puffcap"}));
    // A kind already in the list is taken out again. Both toggles send an update, with no reset of
    // in_flight between them.
    press(Action::ToggleCreatureKind(zorv_rules::rules::CreatureKind{4}));  // quillhog
    EXPECT_EQ(copy().disabledCreatures, (std::vector<std::string>{"puffcap"}));
    EXPECT_EQ(jobs(), (Lines{update(R"({"disabledCreatures":["quillhog","puffcap"]})"),
                             update(R"({"disabledCreatures":["puffcap"]})")}));

    // With a random map a toggle changes neither the record nor the queue.
    copy().map.id = "random";
    press(Action::ToggleCreatureKind(zorv_rules::rules::CreatureKind{0}));
    EXPECT_TRUE(jobs().empty());
    EXPECT_EQ(copy().disabledCreatures, (std::vector<std::string>{"puffcap"}));

    copy().map.id = "evergreen_forest";
    copy().disabledCreatures.clear();
    session().notice = "kept";
    press(Action::MapDefaults());
    EXPECT_TRUE(jobs().empty());
    EXPECT_EQ(session().notice, "kept") << "an unsent edit leaves the notice";
    // Now the record differs from the map's defaults, so the reset goes out as a single flag and
    // the local count returns to 2 without waiting for an answer.
    copy().creatures = -1;
    press(Action::MapDefaults());
    EXPECT_EQ(jobs(), (Lines{update(R"({"resetMapSettings":true})")}));
    EXPECT_EQ(copy().creatures, 2);
    EXPECT_FALSE(session().notice) << "a sent edit clears it";
}

TEST_F(LobbyEdits, BoundsAndSize) {
    // A minimum of 8 would pass the maximum of 6, so the maximum is raised to 8 and both bounds
    // are sent.
    copy().maxSquadHalfStars = 6;
    press(Action::SetMinSquadRating(8));
    EXPECT_EQ(jobs(), (Lines{update(R"({"maxSquadHalfStars":8,"minSquadHalfStars":8})")}));
    EXPECT_EQ(copy().maxSquadHalfStars, 8);
    session().in_flight = 0;
    copy().minSquadHalfStars = 0;
    // A maximum of 0 is not raised to meet the minimum: it stays 0 and the update carries the
    // minimum alone.
    copy().maxSquadHalfStars = 0;
    press(Action::SetMinSquadRating(8));
    EXPECT_EQ(jobs(), (Lines{update(R"({"minSquadHalfStars":8})")}));
    EXPECT_EQ(copy().maxSquadHalfStars, 0);

    press(Action::SetColumns(10));
    EXPECT_TRUE(jobs().empty()) << "the current width, also while auto-sized";
    EXPECT_TRUE(copy().map.autoSize);
    // A new width switches auto-size off and keeps the height of 8. As auto-size is off by then,
    // the row edit below sends the height alone.
    press(Action::SetColumns(12));
    EXPECT_EQ(jobs(), (Lines{update(R"({"autoSize":false,"width":12})")}));
    EXPECT_FALSE(copy().map.autoSize);
    EXPECT_EQ(copy().map.height, 8);
    press(Action::SetRows(9));
    EXPECT_EQ(jobs(), (Lines{update(R"({"height":9})")}));

    session().profile.reset();
    // The host id still names p1, so the absent profile is what stops the resize.
    session().lobby->hostProfileId = "p1";
    press(Action::SetColumns(14));
    EXPECT_TRUE(jobs().empty()) << "no profile, no resize";
}

TEST_F(LobbyEdits, SavingSuggestsANameAndEndsWithOneLineFeed) {
    struct Case {
        std::string map, mode;
        Kind kind;
        std::string name;
    };
    // A map file is named after the map and a mode file after the mode, with each word of the id
    // capitalised. A random choice also says which of the two it is.
    const Case cases[] = {
        {"evergreen_forest", "elimination", Kind::Map, "Evergreen Forest Settings.zorv.json"},
        {"evergreen_forest", "capture_the_flag", Kind::Mode, "Capture The Flag Settings.zorv.json"},
        {"evergreen_forest", "random", Kind::Mode, "Random Mode Settings.zorv.json"},
        {"random", "elimination", Kind::Map, "Random Map Settings.zorv.json"},
    };
    for (const auto& c : cases) {
        copy().map.id = c.map;
        copy().mode = c.mode;
        // Clearing the request and planting an old report makes each pass prove that its own press
        // made the request and removed the report.
        get<files::SettingsFiles>().request.reset();
        get<lobby::Lobby>().report = files::Report{"old", 0, false};
        EXPECT_TRUE(press(Action::SaveSettings(c.kind)));
        const auto& request = get<files::SettingsFiles>().request;
        ASSERT_TRUE(request && request->save) << c.name;
        EXPECT_EQ(request->save->name, c.name);
        const std::string file = c.kind == Kind::Map ? net::wire::LobbyExt::map_settings_file(copy()).serialize()
                                                     : net::wire::LobbyExt::mode_settings_file(copy()).serialize();
        // serialize ends without a line feed, as the next check shows, so the one added on saving
        // is the only one at the end.
        EXPECT_EQ(request->save->bytes, file + "\n");
        EXPECT_NE(file.back(), '\n');
        EXPECT_TRUE(get<lobby::Lobby>().file_busy);
        EXPECT_FALSE(get<lobby::Lobby>().report);
    }
}

class SettingsFileOutcomes : public LobbyEdits {
protected:
    void SetUp() override {
        // An override replaces the base SetUp, so it is called by hand; without it copy() would
        // have no lobby to return.
        LobbyEdits::SetUp();
        app.add_systems(engine::Update, receive_settings_file);
    }
    // Hands the system a task that is already done: the promise is filled before the task takes
    // its future, so one update finds the result. The promise may go at the end of the function
    // because the future keeps the result alive. file_busy is raised so that a test can see it
    // cleared.
    void finish(files::Outcome outcome) {
        std::promise<files::Outcome> done;
        done.set_value(std::move(outcome));
        get<files::SettingsFiles>().task = engine::Task<files::Outcome>(done.get_future());
        get<lobby::Lobby>().file_busy = true;
        app.update();
    }
    const std::optional<files::Report>& report() { return get<lobby::Lobby>().report; }
};

TEST_F(SettingsFileOutcomes, AModeFileAppliesAsModeSettingsWhateverWasAsked) {
    const std::string text =
        zorv_rules::settings_file::ModeSettingsFile::defaults(ModeChoice::one(Mode::CaptureTheFlag)).serialize();
    // The task carries Kind::Map but the text is a mode file, and the kind written in the file
    // decides.
    finish({files::outcome::Loaded{"/home/p/Flags.zorv.json", text, Kind::Map}});
    // The number is 0 for mode settings and 1 for map settings, and the flag marks a failure. The
    // path is cut down to its file name.
    EXPECT_EQ(report(), (files::Report{"Loaded Flags.zorv.json.", 0, false}));
    EXPECT_EQ(get<lobby::Lobby>().panel, lobby::LobbyPanel::Mode);
    EXPECT_FALSE(get<lobby::Lobby>().file_busy);
    EXPECT_EQ(copy().mode, "capture_the_flag");
    const Lines sent = jobs();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find(R"("mode":"capture_the_flag")"), std::string::npos) << sent[0];
}

TEST_F(SettingsFileOutcomes, RefusalsAndOtherEnds) {
    struct Case {
        const char* what;
        files::Outcome outcome;
        std::optional<files::Report> report;
    };
    // When the text gives no usable kind, the report falls back on the kind that was asked for: 1
    // for the map in the first case, 0 for the mode in the second.
    const Case cases[] = {
        {"no kind", {files::outcome::Loaded{"x/A.json", R"({"version":1})", Kind::Map}},
         files::Report{"A.json could not load: the file names no kind; it is not a Vantreth settings file.", 1, true}},
        {"not JSON", {files::outcome::Loaded{"x/B.json", "{oops", Kind::Mode}},
         files::Report{"B.json could not load: it is not JSON.", 0, true}},
        {"cancelled", {files::outcome::Cancelled{}}, std::nullopt},
        {"failed", {files::outcome::Failed{"The file could not open: too large.", Kind::Map}},
         files::Report{"The file could not open: too large.", 1, true}},
        {"saved", {files::outcome::Written{"/home/p/Mine.zorv.json", Kind::Map}},
         files::Report{"Saved Mine.zorv.json.", 1, false}},
    };
    for (const auto& c : cases) {
        get<lobby::Lobby>().report.reset();
        get<lobby::Lobby>().panel.reset();
        // The whole record is kept and compared, so a file applied in part would fail the row too.
        const auto before = copy();
        finish(c.outcome);
        EXPECT_EQ(report(), c.report) << c.what;
        EXPECT_FALSE(get<lobby::Lobby>().file_busy) << c.what;
        EXPECT_FALSE(get<lobby::Lobby>().panel) << c.what;
        EXPECT_EQ(copy(), before) << c.what;
        EXPECT_TRUE(jobs().empty()) << c.what;
    }
}

TEST_F(SettingsFileOutcomes, AGuestsPickChangesNothing) {
    // The signed-in profile is p1, so with p2 as host even a well-formed file is dropped, without
    // a report.
    copy().hostProfileId = "p2";
    const std::string text =
        zorv_rules::settings_file::ModeSettingsFile::defaults(ModeChoice::one(Mode::Payload)).serialize();
    finish({files::outcome::Loaded{"x/C.json", text, Kind::Mode}});
    EXPECT_FALSE(report());
    EXPECT_EQ(copy().mode, "elimination");
    EXPECT_TRUE(jobs().empty());
}

}  // namespace
}  // namespace zorv_game::screen::title
