/*
 * Drives menu actions through press() and checks what they leave behind: the page shown, the
 * resources changed and the server jobs queued. press() answers whether the menus handled the
 * action, which is not the same as whether anything happened. jobs() hands over the queued lines
 * and empties the list, so a check covers only what was queued since the previous one. The table
 * tests reuse one app for all their rows, so a row first sets again the state it depends on. The
 * last part calls the surrender from a system instead of through an action.
 */
#include <gtest/gtest.h>

#include "menu_fixture.hpp"

namespace zorv_game::screen::title {
namespace {

using testing::MenuTest;
using Lines = std::vector<std::string>;

// Discriminants for which the title page must answer false. They are plain numbers that follow the
// order of ActionVariant, so a variant inserted in the middle of the enum shifts the ones behind
// it and these ranges have to move along. For example 108 and 110 are in the list, while 109 falls
// in the gap and counts as handled unless it is Restart.
constexpr bool left_to_match_screen(std::uint8_t d) {
    return d <= 23 || (d >= 104 && d <= 108) || d == 110 || (d >= 112 && d <= 114) || d == 141;
}

class Navigate : public MenuTest {};

// One app serves the whole loop, so anything an action leaves behind is still there for the next
// discriminant unless the loop body resets it.
TEST_F(Navigate, EveryDiscriminantOnTheTitlePage) {
    for (std::uint8_t d = 0; d < ACTION_VARIANTS; ++d) {
        MenuTest::press(Action::CancelSwitch());  // settle the frame; handled on every page
        // An earlier action may have opened another page, and the answers below hold for the title
        // page.
        get<Screen>() = Screen::Title;
        const Action action{static_cast<ActionVariant>(d), 0, 0};
        // Restart stays out of the number list because its answer depends on the page: false here,
        // true on the Online page, as the next test checks.
        const bool expected = !left_to_match_screen(d) && action.variant != ActionVariant::Restart;
        EXPECT_EQ(press(action), expected) << name(action.variant);
        // A request left pending by one settings-file action would make the next such action
        // answer false, so it is dropped before the next discriminant.
        get<files::SettingsFiles>().request.reset();
    }
}

TEST_F(Navigate, StateDependentAnswers) {
    // Restart belongs to the menus only on the Online page, and with a job in flight does nothing.
    EXPECT_FALSE(press(Action::Restart()));
    get<Screen>() = Screen::Online;
    sign_in();
    session().in_flight = 1;
    EXPECT_TRUE(press(Action::Restart()));
    EXPECT_TRUE(jobs().empty());

    // A search keeps the playlist choice for the match screen until it is cancelled.
    get<Screen>() = Screen::Matchmaking;
    session().in_flight = 0;
    session().playlists = std::vector<zorv_server_api::Playlist>(1);
    session().playlists->front().id = "ranked";
    // A value here is how the test puts a search in progress without pressing SearchForMatch.
    session().search_playlist = "ranked";
    EXPECT_FALSE(press(Action::PickPlaylist(0)));
    EXPECT_FALSE(press(Action::EditPlaylistSquad()));
    // The unhandled pick must not have stored a choice on the side either.
    EXPECT_FALSE(get<matchmaking::Matchmaking>().chosen_playlist);
    EXPECT_TRUE(press(Action::CancelSearch()));
    EXPECT_EQ(jobs(), (Lines{"cancel_search"}));
    // The same pick that was left alone above is now handled, so cancelling ends the search
    // locally at once and does not wait for the server's reply.
    EXPECT_TRUE(press(Action::PickPlaylist(0)));
    // Index 0 is resolved to the id of the playlist at that position; the id is stored, not the
    // index.
    EXPECT_EQ(get<matchmaking::Matchmaking>().chosen_playlist, "ranked");

    // A load dialog asked for holds off the next settings-file action.
    get<Screen>() = Screen::Lobby;
    // An old report is put in place so that its disappearance after the load can be seen.
    get<lobby::Lobby>().report = files::Report{"Saved x.", 1, false};
    EXPECT_TRUE(press(Action::LoadSettings(rules::SettingsFileKind::Map)));
    EXPECT_TRUE(get<lobby::Lobby>().file_busy);
    EXPECT_FALSE(get<lobby::Lobby>().report);
    EXPECT_EQ(get<files::SettingsFiles>().request, (files::Request{std::nullopt, rules::SettingsFileKind::Map}));
    // The request for the map file is still pending. It holds off saving as well as loading, also
    // for a different kind of file.
    EXPECT_FALSE(press(Action::SaveSettings(rules::SettingsFileKind::Mode)));
    EXPECT_FALSE(press(Action::LoadSettings(rules::SettingsFileKind::Mode)));
}

// Starts signed in on the hangar page with three robots in the catalog: scout without a price,
// bruiser for 100 and lancer for 100 but already owned. There is exactly one squad, q1, which
// SquadGuards relies on.
class HangarRows : public MenuTest {
protected:
    void SetUp() override {
        sign_in(100);
        get<Screen>() = Screen::Hangar;
        zorv_server_api::Hangar record;
        for (const char* id : {"scout", "bruiser", "lancer"}) {
            zorv_server_api::BotDefinition bot;
            bot.id = id;
            record.catalog.push_back(bot);
        }
        record.catalog[1].price = 100;
        record.catalog[2].price = 100;
        record.bots.push_back({"lancer", "", "b1"});
        zorv_server_api::Squad squad;
        squad.id = "q1";
        record.squads.push_back(squad);
        session().hangar = record;
    }
};

TEST_F(HangarRows, BuyingNeedsAPriceWithinTheCoinsForARobotNotOwned) {
    struct Case {
        std::size_t selected;
        std::int32_t coins;
        std::optional<std::string> awaiting;
    };
    const Case cases[] = {
        {1, 100, "bruiser"},     // price equal to the coins
        {1, 99, std::nullopt},   // one coin short
        {0, 1000, std::nullopt}, // not for sale
        {2, 1000, std::nullopt}, // owned already
        {7, 1000, std::nullopt}, // past the catalog
    };
    for (const auto& c : cases) {
        // A purchase accepted in the previous row would otherwise still be awaiting confirmation
        // and decide this row's result.
        get<hangar::Hangar>() = {};
        get<hangar::Hangar>().selected = c.selected;
        session().profile->coins = c.coins;
        // An old notice makes both outcomes visible: an accepted purchase clears it, while after a
        // refused one some notice is still present.
        session().notice = "old";
        press(Action::BuyBot());
        EXPECT_EQ(get<hangar::Hangar>().purchase, c.awaiting) << c.selected << " " << c.coins;
        EXPECT_EQ(session().notice.has_value(), !c.awaiting) << c.selected << " " << c.coins;
    }
    // The last row left selected at 7, past the catalog, so the robot named in the job can only
    // come from purchase and not from the selection.
    get<hangar::Hangar>().purchase = "bruiser";
    press(Action::ConfirmPurchase());
    EXPECT_EQ(jobs(), (Lines{"purchase p1 bruiser"}));
    EXPECT_EQ(get<hangar::Hangar>().purchase, "bruiser") << "the purchase awaits its reply";
}

TEST_F(HangarRows, SavingThePilotFollowsTheFootersRule) {
    session().profile->primaryColor = "sky";
    session().profile->secondaryColor = "lilac";
    session().profile->avatarBot = "lancer";
    session().profile->avatarMap = "void_stage";
    // Opening the hangar fills the form from the profile, which is why the profile is set up
    // before this press. Saving later compares against that profile, so an untouched form has
    // nothing to send.
    press(Action::Hangar());
    jobs();  // the hangar reload it may queue
    auto& form = get<account::Form>();
    EXPECT_EQ(form.handle, "pilot");
    struct Case {
        const char* handle;
        std::uint64_t in_flight;
        bool sends;
    };
    // The handle is measured in bytes, not characters: "a" is one byte and too short, while the
    // single accented letter takes two bytes in UTF-8 and passes. It appears twice so that the job
    // in flight is the only difference between the last two rows.
    const Case cases[] = {
        {"pilot", 0, false},  // nothing to save
        {"a", 0, false},
        {"", 0, false},
        {"\u00e9", 1, false},  // a job in flight holds it
        {"\u00e9", 0, true},   // two bytes
    };
    for (const auto& c : cases) {
        form.handle = c.handle;
        session().in_flight = c.in_flight;
        session().notice = "old";
        press(Action::SaveHangar());
        // Reading the jobs here also empties them, so the count is that of this row alone.
        EXPECT_EQ(jobs().size(), c.sends ? 1u : 0u) << c.handle << " " << c.in_flight;
        EXPECT_EQ(!session().notice.has_value(), c.sends) << c.handle;
    }
    form.handle = "Rook";
    // The form holds colours as palette indices and the job sends names. Index 10 wraps to 10 mod
    // 8 = 2, which is amber; the secondary colour was not touched and keeps the profile's lilac.
    form.primary = 10;
    session().in_flight = 0;
    press(Action::SaveHangar());
    EXPECT_EQ(jobs(), (Lines{"profile p1 Rook amber lilac lancer void_stage"})) << "palette names of the indices mod 8";
}

TEST_F(HangarRows, SquadGuards) {
    // q1 is the only squad, so the request must not even get as far as asking for confirmation.
    press(Action::DeleteSquad(0));
    EXPECT_FALSE(get<hangar::Hangar>().deleting_squad) << "the last squad stays";

    // Two robots are one short of a squad, so nothing is sent. With the third pushed below, the
    // same press queues the job, and the blanks around the name are trimmed while the one inside
    // it stays.
    get<hangar::Hangar>().draft = std::vector<std::string>{"scout", "lancer"};
    press(Action::CreateSquad());
    EXPECT_TRUE(jobs().empty());
    get<hangar::Hangar>().draft->push_back("bruiser");
    get<account::Form>().squad_name = "  Night Shift ";
    press(Action::CreateSquad());
    EXPECT_EQ(jobs(), (Lines{"create_squad scout,lancer,bruiser [Night Shift]"}));
}

TEST_F(HangarRows, ANewSquadForASeatReturnsToTheLobbyWithThePickerOpen) {
    lobby_record("p1", {{"player", "p1"}, {"ai", "p1"}});
    get<Screen>() = Screen::Lobby;
    // Seats are addressed by index in the action but remembered by id, so index 1 becomes "s1".
    press(Action::EditSquad(1));
    EXPECT_EQ(get<lobby::Lobby>().editing, "s1");
    EXPECT_EQ(jobs(), (Lines{"hangar"}));

    press(Action::NewSquadForSeat());
    EXPECT_EQ(page(), Screen::Hangar);
    EXPECT_EQ(get<hangar::Hangar>().for_seat, "s1");
    EXPECT_EQ(get<hangar::Hangar>().page, hangar::Page::Squads);
    // The draft must be present but empty, which differs from no draft at all: its presence opens
    // the squad editor's name field for typing.
    EXPECT_EQ(get<hangar::Hangar>().draft, std::vector<std::string>{});
    EXPECT_EQ(get<account::Form>().focus, account::SQUAD_NAME);
    EXPECT_EQ(jobs(), (Lines{"hangar"}));

    // The remembered seat decides where leaving goes. With for_seat set it leads back to the lobby
    // with that seat's picker open, and both for_seat and the draft are dropped so that the next
    // exit goes to the title page.
    press(Action::ExitToMenu());
    EXPECT_EQ(page(), Screen::Lobby);
    EXPECT_EQ(get<lobby::Lobby>().editing, "s1");
    EXPECT_FALSE(get<hangar::Hangar>().draft);
    EXPECT_FALSE(get<hangar::Hangar>().for_seat);

    // Without a waiting seat the hangar leads back to the title page.
    get<Screen>() = Screen::Hangar;
    press(Action::ExitToMenu());
    EXPECT_EQ(page(), Screen::Title);
}

TEST_F(HangarRows, SortingIsStoredInTheDevicePreferences) {
    press({Action::SortHangarBy(hangar::SortKey::Damage), Action::OrderHangar(true)});
    const hangar::BotSort expected{hangar::SortKey::Damage, true};
    EXPECT_EQ(get<hangar::Hangar>().sort, expected);
    // Loading the preferences afresh from the data folder proves that the sort was written to disk
    // and not only kept in the Hangar resource.
    EXPECT_EQ(device::Device::load(data_folder()).hangar_sort, expected);
}

class LobbyRows : public MenuTest {
protected:
    void SetUp() override { sign_in(); }
};

TEST_F(LobbyRows, JoiningNeedsSixCharactersAndRejoinsTheOwnLobby) {
    lobby_record("p1", {{"player", "p1"}});
    // Five characters, one short; the page stays where it was and no job is queued.
    get<lobby::Lobby>().code = "ABC23";
    press(Action::Join());
    EXPECT_TRUE(jobs().empty());
    EXPECT_EQ(page(), Screen::Title);

    get<lobby::Lobby>().code = "ABC234";
    press(Action::Join());
    EXPECT_TRUE(jobs().empty()) << "the own lobby is returned to, not joined";
    EXPECT_EQ(page(), Screen::Lobby);
}

TEST_F(LobbyRows, ReturningWhileTheMatchRunsRejoinsTheMatch) {
    // The record is the one the session holds, so the changes made through this reference further
    // down are seen by the second press.
    auto& record = lobby_record("p1", {{"player", "p1"}}, "match_in_progress");
    record.matchId = "m9";
    press(Action::ReturnToLobby());
    EXPECT_EQ(jobs(), (Lines{"match m9"}));
    // Only the match is asked for here; the page does not change with the press.
    EXPECT_EQ(page(), Screen::Title);

    // Back in an open lobby with the own seat away, the return edit is queued.
    record.status = "open";
    record.matchId.reset();
    record.seats[0].away = true;
    press(Action::ReturnToLobby());
    EXPECT_EQ(jobs(), (Lines{"edit L1 return"}));
    EXPECT_EQ(page(), Screen::Lobby);
}

TEST_F(LobbyRows, EnteringALobbyLeavesOrAsksFirst) {
    struct Case {
        const char* what;
        std::string host;
        std::vector<std::pair<std::string, std::string>> seats;
        std::string status;
        Action action;
        Lines sent;
        bool asks;
    };
    // Leaving happens without a question only when no other player would be affected and no match
    // is running. Otherwise the wish is parked in switch_, nothing is sent, and both the page and
    // the lobby stay as they are.
    const Case cases[] = {
        {"hosting computers alone", "p1", {{"player", "p1"}, {"ai", "p1"}}, "open", Action::CreateLobby(),
         {"create leave=true"}, false},
        {"seated with another player", "p2", {{"player", "p2"}, {"player", "p1"}}, "open", Action::CreateLobby(),
         {}, true},
        {"own lobby in a match", "p1", {{"player", "p1"}, {"ai", "p1"}}, "match_in_progress",
         Action::CreateLobby(), {}, true},
    };
    for (const auto& c : cases) {
        lobby_record(c.host, c.seats, c.status);
        // The question left by one row must not count as asked in the next, and the lobby is put
        // in place again because the first row gives it up.
        get<lobby::Lobby>().switch_.reset();
        get<Screen>() = Screen::Title;
        press(c.action);
        EXPECT_EQ(jobs(), c.sent) << c.what;
        EXPECT_EQ(get<lobby::Lobby>().switch_.has_value(), c.asks) << c.what;
        EXPECT_EQ(page(), c.asks ? Screen::Title : Screen::Lobby) << c.what;
        EXPECT_EQ(session().lobby.has_value(), c.asks) << c.what;
    }
    // Builds on the last row, which left its question open. Confirming sends the job that was held
    // back and drops the local lobby at once.
    press(Action::ConfirmSwitch());
    EXPECT_EQ(jobs(), (Lines{"create leave=true"}));
    EXPECT_FALSE(get<lobby::Lobby>().switch_);
    EXPECT_FALSE(session().lobby);
    EXPECT_EQ(page(), Screen::Lobby);
}

TEST_F(LobbyRows, SearchingWithoutALobbyStartsAtOnce) {
    session().playlists = std::vector<zorv_server_api::Playlist>(1);
    session().playlists->front().id = "casual";
    get<Screen>() = Screen::Matchmaking;
    get<matchmaking::Matchmaking>().chosen_playlist = "casual";
    get<matchmaking::Matchmaking>().squad_editor_open = true;
    press(Action::SearchForMatch());
    EXPECT_EQ(jobs(), (Lines{"search casual - leave=false"}));
    EXPECT_EQ(session().search_playlist, "casual");
    EXPECT_FALSE(get<matchmaking::Matchmaking>().squad_editor_open);
    // The first press stored search_playlist, and while that is set a second search queues
    // nothing.
    press(Action::SearchForMatch());
    EXPECT_TRUE(jobs().empty()) << "one search at a time";
}

TEST_F(LobbyRows, LeavingAndExiting) {
    struct Case {
        std::string host;
        Action action;
        Lines sent;
    };
    // The host closes the lobby for all where a guest merely leaves it, but ExitLobby sends the
    // same job for both.
    const Case cases[] = {
        {"p1", Action::LeaveLobby(), {"close L1"}},
        {"p2", Action::LeaveLobby(), {"leave L1"}},
        {"p1", Action::ExitLobby(), {"exit L1"}},
        {"p2", Action::ExitLobby(), {"exit L1"}},
    };
    for (const auto& c : cases) {
        lobby_record(c.host, {{"player", c.host}, {"player", "p1"}});
        get<Screen>() = Screen::Lobby;
        // An open seat picker is set up so that the test can see it closed along with the lobby.
        get<lobby::Lobby>().editing = "s0";
        press(c.action);
        EXPECT_EQ(jobs(), c.sent) << c.host << " " << name(c.action.variant);
        EXPECT_FALSE(session().lobby);
        EXPECT_FALSE(get<lobby::Lobby>().editing);
        EXPECT_EQ(page(), Screen::Title);
    }
}

TEST_F(LobbyRows, SeatEditsNameTheCurrentLobby) {
    lobby_record("p1", {{"player", "p1"}, {"ai", "p1"}});
    session().hangar = zorv_server_api::Hangar{};
    session().hangar->squads.resize(1);
    session().hangar->squads[0].id = "q7";
    get<Screen>() = Screen::Lobby;
    // There are only two seats, so RemoveSeat(5) points past them and is dropped: five actions
    // give four jobs.
    press({Action::AddHost(), Action::AddGuest(), Action::AddAi(), Action::RemoveSeat(1), Action::RemoveSeat(5)});
    EXPECT_EQ(jobs(), (Lines{"edit L1 update {\"hostPlaying\":true}", "edit L1 add guest", "edit L1 add ai",
                             "edit L1 remove s1"}));
    get<lobby::Lobby>().editing = "s1";
    // The order matters. The first two actions must leave the picker open, because the third still
    // takes its seat from editing; picking a squad then closes it.
    press({Action::RandomSquadForSeat(), Action::PickDifficulty(rules::Difficulty::Expert), Action::PickSquad(0)});
    EXPECT_EQ(jobs(), (Lines{"edit L1 random s1", "edit L1 difficulty s1 2", "edit L1 squad s1 q7"}));
    EXPECT_FALSE(get<lobby::Lobby>().editing);
}

TEST_F(LobbyRows, AnActionThatNeedsAProfileParksItsIntent) {
    session().profile.reset();
    press(Action::CreateLobby());
    EXPECT_EQ(page(), Screen::CompleteProfile);
    EXPECT_EQ(get<online::Next>().intent, online::Intent{online::Intent::CreateLobby{}});
    EXPECT_TRUE(jobs().empty());

    // With the account gone as well, the page becomes SignIn instead of CompleteProfile, so the
    // missing account takes precedence over the missing profile.
    session().account_id.reset();
    press(Action::Tutorial());
    EXPECT_EQ(page(), Screen::SignIn);
    EXPECT_EQ(get<online::Next>().intent, online::Intent{online::Intent::Tutorial{}});
    // Leaving for the menu gives up the parked action; otherwise a later sign-in could still carry
    // it out.
    press(Action::ExitToMenu());
    EXPECT_FALSE(get<online::Next>().intent);
    EXPECT_EQ(page(), Screen::Title);
}

TEST_F(LobbyRows, HangarPagesPutTheFocusWhereTypingGoes) {
    struct Case {
        hangar::Page page;
        bool draft;
        std::uint8_t focus;
    };
    // The squad name gets the focus only when the Squads page is shown and a draft exists. The
    // last row keeps a draft but shows the Pilot page, so the handle gets it.
    const Case cases[] = {
        {hangar::Page::Squads, false, account::HANDLE},
        {hangar::Page::Squads, true, account::SQUAD_NAME},
        {hangar::Page::Pilot, true, account::HANDLE},
    };
    for (const auto& c : cases) {
        get<hangar::Hangar>().draft = c.draft ? std::optional(std::vector<std::string>{}) : std::nullopt;
        get<hangar::Hangar>().menu = hangar::Menu::Sort;
        press(Action::HangarPage(c.page));
        EXPECT_EQ(get<account::Form>().focus, c.focus) << static_cast<int>(c.page) << c.draft;
        EXPECT_FALSE(get<hangar::Hangar>().menu);
    }
}

TEST_F(Navigate, LevelsQuitAndUpdate) {
    auto mixer_ticks = [&] { return app.world().required_resource<audio::Mixer>().ticks.changed; };
    // A level of 300 is stored as 0, which makes the SetMusic(0) below an unchanged level.
    press(Action::SetMusic(300));
    EXPECT_EQ(get<audio::Mixer>().music, 0);
    const auto tick = mixer_ticks();
    press(Action::SetMusic(0));
    EXPECT_EQ(mixer_ticks(), tick) << "an unchanged level marks nothing";
    press(Action::SetEffects(-3));
    EXPECT_EQ(get<audio::Mixer>().effects, -3) << "the volume clamps out-of-range levels";

    press(Action::Update());
    EXPECT_EQ(session().notice, "The update could not start.");
    EXPECT_FALSE(app.should_exit());

    press(Action::Quit());
    EXPECT_EQ(app.should_exit(), engine::AppExit::success());
}

TEST_F(Navigate, ShowingAPageMarksItEvenWhenAlreadyShown) {
    press(Action::ExitToMenu());
    // The second press shows the page that is already shown, yet the change tick must grow, unlike
    // that of the mixer, so that systems watching Screen for changes run again.
    const auto tick = app.world().required_resource<Screen>().ticks.changed;
    press(Action::ExitToMenu());
    EXPECT_GT(app.world().required_resource<Screen>().ticks.changed, tick);
    EXPECT_EQ(page(), Screen::Title);
}

TEST(ScreenNames, DebugTextIsThePageName) {
    EXPECT_EQ(name(Screen::Title), "Title");
    EXPECT_EQ(name(Screen::MatchHistory), "MatchHistory");
    EXPECT_EQ(name(Screen::Settings), "Settings");
}

}  // namespace
}  // namespace zorv_game::screen::title

namespace zorv_game::screen::title {
namespace {

// Hands a match id to the system below; an empty id means there is nothing left to surrender.
struct Surrendering {
    std::string match_id;
};

// Exchanging the id for an empty one while passing it on makes the surrender happen once, however
// many updates follow. The early return reads without calling write(), so an idle frame does not
// touch the resource.
void surrender_once(engine::ResMut<Surrendering> pending, Navigation navigation) {
    if (pending->match_id.empty()) return;
    navigation.surrender(std::exchange(pending.write().match_id, {}));
}

class SurrenderRow : public testing::MenuTest {};

TEST_F(SurrenderRow, QueuesTheSurrenderAndLeavesTheMatchPage) {
    app.insert_resource(Surrendering{"m7"});
    app.add_systems(engine::Update, surrender_once);
    // Starting on a page other than Title shows that the surrender itself changes the page.
    get<Screen>() = Screen::Online;
    app.update();
    EXPECT_EQ(jobs(), (std::vector<std::string>{"surrender m7"}));
    EXPECT_EQ(page(), Screen::Title);
}

}  // namespace
}  // namespace zorv_game::screen::title
