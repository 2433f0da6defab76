// The action vocabulary: every discriminant in its place, the debug texts the trailer script
// finds buttons by, and which handler owns which variant.

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "zorv_game/screen/core/action.hpp"

namespace zorv_game::screen {
namespace {

// One row of the table below: an enumerator beside the text and number it is expected to have.
// Both expectations are literals, so a change to the enum can't silently change what it is checked
// against.
struct Pin {
    ActionVariant variant;
    // Compared exactly, case included, with what name() returns for the variant.
    std::string_view name;
    // Written out and not taken from the row's position. If an enumerator were inserted before
    // Undo, Undo would become 16 while its row still says 15, and the test would fail from there
    // on.
    int discriminant;
};

// Runs from 0 to 145 without gaps, 146 rows in all. A new action needs its row here as well as its
// enumerator, or the size check in the first test stops the build.
constexpr Pin kPins[] = {
    {ActionVariant::Kind, "Kind", 0},
    {ActionVariant::ConfirmPlace, "ConfirmPlace", 1},
    {ActionVariant::ClearPlacement, "ClearPlacement", 2},
    {ActionVariant::Bot, "Bot", 3},
    {ActionVariant::CloseInspection, "CloseInspection", 4},
    {ActionVariant::NextBot, "NextBot", 5},
    {ActionVariant::Direction, "Direction", 6},
    {ActionVariant::Diagonal, "Diagonal", 7},
    {ActionVariant::LobStep, "LobStep", 8},
    {ActionVariant::SetMode, "SetMode", 9},
    {ActionVariant::Queue, "Queue", 10},
    {ActionVariant::MoveOnly, "MoveOnly", 11},
    {ActionVariant::Repair, "Repair", 12},
    {ActionVariant::GiveFirst, "GiveFirst", 13},
    {ActionVariant::Skip, "Skip", 14},
    {ActionVariant::Undo, "Undo", 15},
    {ActionVariant::Ready, "Ready", 16},
    {ActionVariant::Replay, "Replay", 17},
    {ActionVariant::ToggleUpgrades, "ToggleUpgrades", 18},
    {ActionVariant::UpgradeSeat, "UpgradeSeat", 19},
    {ActionVariant::UpgradeBot, "UpgradeBot", 20},
    {ActionVariant::BuyUpgrade, "BuyUpgrade", 21},
    {ActionVariant::UndoUpgrade, "UndoUpgrade", 22},
    {ActionVariant::Cancel, "Cancel", 23},
    {ActionVariant::Restart, "Restart", 24},
    {ActionVariant::Matchmaking, "Matchmaking", 25},
    {ActionVariant::PickPlaylist, "PickPlaylist", 26},
    {ActionVariant::EditPlaylistSquad, "EditPlaylistSquad", 27},
    {ActionVariant::SearchForMatch, "SearchForMatch", 28},
    {ActionVariant::CancelSearch, "CancelSearch", 29},
    {ActionVariant::PlayAgainstAI, "PlayAgainstAI", 30},
    {ActionVariant::CreateLobby, "CreateLobby", 31},
    {ActionVariant::JoinLobby, "JoinLobby", 32},
    {ActionVariant::Join, "Join", 33},
    {ActionVariant::ConfirmSwitch, "ConfirmSwitch", 34},
    {ActionVariant::CancelSwitch, "CancelSwitch", 35},
    {ActionVariant::LeaveLobby, "LeaveLobby", 36},
    {ActionVariant::ExitLobby, "ExitLobby", 37},
    {ActionVariant::Focus, "Focus", 38},
    {ActionVariant::SignIn, "SignIn", 39},
    {ActionVariant::CreateAccount, "CreateAccount", 40},
    {ActionVariant::PickPrimary, "PickPrimary", 41},
    {ActionVariant::PickSecondary, "PickSecondary", 42},
    {ActionVariant::PickAvatarBot, "PickAvatarBot", 43},
    {ActionVariant::PickAvatarMap, "PickAvatarMap", 44},
    {ActionVariant::SaveProfile, "SaveProfile", 45},
    {ActionVariant::SignOut, "SignOut", 46},
    {ActionVariant::Update, "Update", 47},
    {ActionVariant::ReturnToLobby, "ReturnToLobby", 48},
    {ActionVariant::Hangar, "Hangar", 49},
    {ActionVariant::HangarBot, "HangarBot", 50},
    {ActionVariant::HangarPage, "HangarPage", 51},
    {ActionVariant::ToggleHangarMenu, "ToggleHangarMenu", 52},
    {ActionVariant::SortHangarBy, "SortHangarBy", 53},
    {ActionVariant::OrderHangar, "OrderHangar", 54},
    {ActionVariant::MatchHangarRating, "MatchHangarRating", 55},
    {ActionVariant::FilterHangarRating, "FilterHangarRating", 56},
    {ActionVariant::BuyBot, "BuyBot", 57},
    {ActionVariant::ConfirmPurchase, "ConfirmPurchase", 58},
    {ActionVariant::CancelPurchase, "CancelPurchase", 59},
    {ActionVariant::DismissUnlock, "DismissUnlock", 60},
    {ActionVariant::SaveHangar, "SaveHangar", 61},
    {ActionVariant::NewSquad, "NewSquad", 62},
    {ActionVariant::CreateSquad, "CreateSquad", 63},
    {ActionVariant::ClearDraftSlot, "ClearDraftSlot", 64},
    {ActionVariant::EditSquads, "EditSquads", 65},
    {ActionVariant::ReviseSquad, "ReviseSquad", 66},
    {ActionVariant::DeleteSquad, "DeleteSquad", 67},
    {ActionVariant::ConfirmDelete, "ConfirmDelete", 68},
    {ActionVariant::CancelDelete, "CancelDelete", 69},
    {ActionVariant::ChangeDefault, "ChangeDefault", 70},
    {ActionVariant::MakeDefault, "MakeDefault", 71},
    {ActionVariant::CancelSquad, "CancelSquad", 72},
    {ActionVariant::EditSquad, "EditSquad", 73},
    {ActionVariant::PickSquad, "PickSquad", 74},
    {ActionVariant::NewSquadForSeat, "NewSquadForSeat", 75},
    {ActionVariant::RandomSquadForSeat, "RandomSquadForSeat", 76},
    {ActionVariant::PickDifficulty, "PickDifficulty", 77},
    {ActionVariant::AddHost, "AddHost", 78},
    {ActionVariant::AddGuest, "AddGuest", 79},
    {ActionVariant::AddAi, "AddAi", 80},
    {ActionVariant::CopyCode, "CopyCode", 81},
    {ActionVariant::ToggleLobbyPanel, "ToggleLobbyPanel", 82},
    {ActionVariant::PickMap, "PickMap", 83},
    {ActionVariant::PickGameMode, "PickGameMode", 84},
    {ActionVariant::MapDefaults, "MapDefaults", 85},
    {ActionVariant::RemoveSeat, "RemoveSeat", 86},
    {ActionVariant::StartGame, "StartGame", 87},
    {ActionVariant::Tutorial, "Tutorial", 88},
    {ActionVariant::Settings, "Settings", 89},
    {ActionVariant::ToggleShowTutorial, "ToggleShowTutorial", 90},
    {ActionVariant::PickDefaultDifficulty, "PickDefaultDifficulty", 91},
    {ActionVariant::PickDefaultSquad, "PickDefaultSquad", 92},
    {ActionVariant::ToggleAutoplay, "ToggleAutoplay", 93},
    {ActionVariant::ToggleBoardLabels, "ToggleBoardLabels", 94},
    {ActionVariant::MatchHistory, "MatchHistory", 95},
    {ActionVariant::RetryHistory, "RetryHistory", 96},
    {ActionVariant::HistoryTab, "HistoryTab", 97},
    {ActionVariant::WatchReplay, "WatchReplay", 98},
    {ActionVariant::SaveReplay, "SaveReplay", 99},
    {ActionVariant::WatchSaved, "WatchSaved", 100},
    {ActionVariant::DeleteSaved, "DeleteSaved", 101},
    {ActionVariant::ConfirmDeleteSaved, "ConfirmDeleteSaved", 102},
    {ActionVariant::CancelDeleteSaved, "CancelDeleteSaved", 103},
    {ActionVariant::ReplayPlay, "ReplayPlay", 104},
    {ActionVariant::ReplayStep, "ReplayStep", 105},
    {ActionVariant::ReplayRound, "ReplayRound", 106},
    {ActionVariant::ReplayToRound, "ReplayToRound", 107},
    {ActionVariant::ReplaySpeed, "ReplaySpeed", 108},
    {ActionVariant::Quit, "Quit", 109},
    {ActionVariant::ToggleMenu, "ToggleMenu", 110},
    {ActionVariant::ExitToMenu, "ExitToMenu", 111},
    {ActionVariant::Surrender, "Surrender", 112},
    {ActionVariant::ConfirmSurrender, "ConfirmSurrender", 113},
    {ActionVariant::KeepPlaying, "KeepPlaying", 114},
    {ActionVariant::SetMusic, "SetMusic", 115},
    {ActionVariant::SetEffects, "SetEffects", 116},
    {ActionVariant::SetColumns, "SetColumns", 117},
    {ActionVariant::SetRows, "SetRows", 118},
    {ActionVariant::SetScore, "SetScore", 119},
    {ActionVariant::ToggleRespawns, "ToggleRespawns", 120},
    {ActionVariant::SetRespawnRounds, "SetRespawnRounds", 121},
    {ActionVariant::SetRounds, "SetRounds", 122},
    {ActionVariant::SetCreatures, "SetCreatures", 123},
    {ActionVariant::SetArea, "SetArea", 124},
    {ActionVariant::ToggleStepResetsFlag, "ToggleStepResetsFlag", 125},
    {ActionVariant::ToggleFlagsResetWithTime, "ToggleFlagsResetWithTime", 126},
    {ActionVariant::SetFlagResetRounds, "SetFlagResetRounds", 127},
    {ActionVariant::ToggleFlagHomeToScore, "ToggleFlagHomeToScore", 128},
    {ActionVariant::ToggleAreaMoves, "ToggleAreaMoves", 129},
    {ActionVariant::SetAreaMoveRounds, "SetAreaMoveRounds", 130},
    {ActionVariant::SetTowerHealth, "SetTowerHealth", 131},
    {ActionVariant::ToggleTowerEliminates, "ToggleTowerEliminates", 132},
    {ActionVariant::SetActWait, "SetActWait", 133},
    {ActionVariant::SetUpgradeWait, "SetUpgradeWait", 134},
    {ActionVariant::SetTurnSeconds, "SetTurnSeconds", 135},
    {ActionVariant::SetMinSquadRating, "SetMinSquadRating", 136},
    {ActionVariant::SetMaxSquadRating, "SetMaxSquadRating", 137},
    {ActionVariant::PickStream, "PickStream", 138},
    {ActionVariant::PickTerrain, "PickTerrain", 139},
    {ActionVariant::ToggleCreatureKind, "ToggleCreatureKind", 140},
    {ActionVariant::NudgeSlider, "NudgeSlider", 141},
    {ActionVariant::ToggleSection, "ToggleSection", 142},
    {ActionVariant::SaveSettings, "SaveSettings", 143},
    {ActionVariant::LoadSettings, "LoadSettings", 144},
    {ActionVariant::ModeDefaults, "ModeDefaults", 145},
};

// Walks the table and checks both directions a variant can be written out: as its number and as
// its name. The table has to be complete for this to mean anything, which is why its size is
// checked first.
TEST(Action, EveryDiscriminantInItsPlace) {
    // Settled while compiling: a variant count that differs from the number of rows is a build
    // error, not a failed test. It catches a missing row, while the loop catches a wrong one.
    static_assert(std::size(kPins) == ACTION_VARIANTS);
    for (const Pin& p : kPins) {
        // The failure message prints the column that isn't being compared, the name here and the
        // number on the next check, so the broken row can be found from either. Both are EXPECT
        // checks, so one bad row doesn't hide the ones after it.
        EXPECT_EQ(static_cast<int>(p.variant), p.discriminant) << p.name;
        EXPECT_EQ(name(p.variant), p.name) << p.discriminant;
    }
}

// Samples the payload shapes instead of all variants: none, one enum, one integer, a bool, a pair,
// and a choice wrapped around another value. The texts are matched whole, so the space after the
// comma in BuyUpgrade(1, 3) and the nested brackets in PickMap(One(VoidStage)) are part of the
// format.
TEST(Action, DebugTexts) {
    struct Case {
        Action action;
        // Views a string literal, so it stays valid for the whole test without a copy.
        std::string_view text;
    };
    // Several rows sit at the edges of formatting. ReplayToRound(4000000000) is above 2147483647,
    // so printing it through a signed 32-bit integer would give -294967296. LobStep(-1) and
    // SetMusic(-40) need their sign kept, and NudgeSlider prints another variant's name as its
    // first argument.
    const Case kCases[] = {
        {Action::Ready(), "Ready"},
        {Action::Kind(rules::Kind::Punch), "Kind(Punch)"},
        {Action::Kind(rules::Kind::Yoyo), "Kind(Yoyo)"},
        {Action::BuyUpgrade(1, 3), "BuyUpgrade(1, 3)"},
        {Action::Bot(12), "Bot(12)"},
        {Action::Direction(rules::Direction::West), "Direction(West)"},
        {Action::Diagonal(rules::Diagonal::SouthEast), "Diagonal(SouthEast)"},
        {Action::LobStep(-1), "LobStep(-1)"},
        {Action::ReplayRound(1), "ReplayRound(1)"},
        {Action::SetMode(OrderMode::Attack), "SetMode(Attack)"},
        {Action::Focus(account::Field::SquadName), "Focus(SquadName)"},
        {Action::PickAvatarMap(rules::Map::VoidStage), "PickAvatarMap(VoidStage)"},
        {Action::HangarPage(hangar::Page::Pilot), "HangarPage(Pilot)"},
        {Action::ToggleHangarMenu(hangar::Menu::Filter), "ToggleHangarMenu(Filter)"},
        {Action::SortHangarBy(hangar::SortKey::Stars), "SortHangarBy(Stars)"},
        {Action::OrderHangar(true), "OrderHangar(true)"},
        {Action::MatchHangarRating(hangar::RatingFilter::AtMost), "MatchHangarRating(AtMost)"},
        {Action::SetMusic(-40), "SetMusic(-40)"},
        {Action::FilterHangarRating(7), "FilterHangarRating(7)"},
        {Action::PickDifficulty(rules::Difficulty::Intermediate), "PickDifficulty(Intermediate)"},
        {Action::SaveSettings(rules::SettingsFileKind::Map), "SaveSettings(Map)"},
        {Action::PickMap(rules::MapChoice::random()), "PickMap(Random)"},
        {Action::PickMap(rules::MapChoice::one(rules::Map::VoidStage)), "PickMap(One(VoidStage))"},
        {Action::PickGameMode(rules::ModeChoice::one(rules::Mode::Payload)), "PickGameMode(One(Payload))"},
        {Action::HistoryTab(history::Tab::Saved), "HistoryTab(Saved)"},
        {Action::ReplayToRound(4000000000u), "ReplayToRound(4000000000)"},
        {Action::PickStream(rules::StreamChoice::Random), "PickStream(Random)"},
        {Action::PickTerrain(rules::TerrainAmount::None), "PickTerrain(None)"},
        {Action::ToggleCreatureKind(rules::CreatureKind::Lurker), "ToggleCreatureKind(Lurker)"},
        {Action::NudgeSlider(ActionVariant::SetRows, -1), "NudgeSlider(SetRows, -1)"},
        {Action::ToggleSection(lobby::Section::TowerDefense), "ToggleSection(TowerDefense)"},
    };
    for (const Case& c : kCases) EXPECT_EQ(debug_text(c.action), c.text);
}

// Covers what goes in and comes back out of an action, then what makes two actions equal: the
// variant and the payload together.
TEST(Action, PayloadsRoundTripAndCompareByValue) {
    EXPECT_EQ(Action::LobStep(-5).step(), -5);
    // The smallest 32-bit value is spelled as a subtraction because 2147483648 doesn't fit in an
    // int, and the minus sign is applied only after the literal has its type.
    EXPECT_EQ(Action::SetTurnSeconds(-2147483647 - 1).value(), -2147483647 - 1);
    EXPECT_EQ(Action::PickMap(rules::MapChoice::one(rules::Map::WildTundra)).map_choice(),
              rules::MapChoice::one(rules::Map::WildTundra));
    EXPECT_EQ(Action::BuyUpgrade(1, 3), Action::BuyUpgrade(1, 3));
    // The same two numbers swapped must differ, so the order of a pair counts in the comparison.
    EXPECT_NE(Action::BuyUpgrade(1, 3), Action::BuyUpgrade(3, 1));
    // Equal payloads under different variants, 118 and 117, must not compare equal.
    EXPECT_NE(Action::SetRows(3), Action::SetColumns(3));
    // The sliders keep the 32-bit setters as plain functions.
    Action (*setter)(std::int32_t) = &Action::SetMaxSquadRating;
    // Calling through the pointer gives the same action as the direct call. The declaration above
    // compiles only while SetMaxSquadRating can be taken as an ordinary function from std::int32_t
    // to Action, so a changed parameter type breaks the build.
    EXPECT_EQ(setter(9), Action::SetMaxSquadRating(9));
    // One byte holds 0 to 255, enough for the 146 variants and for the value 146 that stands for
    // no action. sizeof doesn't evaluate its operand, so the member can be named without an
    // object.
    static_assert(sizeof(Action::variant) == 1);
}

// Restates the split of actions between the four handlers as number ranges, compares each handler
// with it, and then counts the owners. Moving an action to another handler, or renumbering one,
// means changing the ranges here too.
TEST(Action, OwnershipByDiscriminant) {
    // Goes one past the last variant, 145, so that 146 is put to the handlers as well.
    for (int d = 0; d <= 146; ++d) {
        // The handlers are asked by raw number and not by ActionVariant, which lets the loop pass
        // 146 although no enumerator has it. The cast loses nothing, as the values stay below 256.
        const auto b = static_cast<std::uint8_t>(d);
        // Covers Kind to Cancel, ReplayPlay to ReplaySpeed, and then ToggleMenu, Surrender and
        // KeepPlaying. The numbers between those last three belong elsewhere: 109 and 111 go to
        // the menu and 113 to the pointer.
        const bool match_side = d <= 23 || (d >= 104 && d <= 108) || d == 110 || d == 112 || d == 114;
        // What the menu leaves to others: the match side plus ConfirmSurrender, 113, and
        // NudgeSlider, 141.
        const bool declined = match_side || d == 113 || d == 141;
        // The menu takes the remainder, so a new variant falls to it unless another handler claims
        // it. The bound matters at 146, which isn't declined by the line above and would otherwise
        // be expected here. For example, 24 gives true, 23 and 146 give false.
        EXPECT_EQ(menu_handles(b), !declined && d < 146) << d;
        EXPECT_EQ(match_screen_handles(b), match_side) << d;
        EXPECT_EQ(pointer_handles(b), d == 113) << d;
        EXPECT_EQ(sliders_handle(b), d == 141) << d;
        // Exactly one handler owns each action; 146 is no action and has none.
        const int owners = menu_handles(b) + match_screen_handles(b) + pointer_handles(b) + sliders_handle(b);
        // The four checks above compare handlers with the ranges; this one also tests the ranges
        // themselves. If 141 were added to match_side and to match_screen_handles, those checks
        // would still pass, but the sum would be 2.
        EXPECT_EQ(owners, d < 146 ? 1 : 0) << d;
    }
    // The no-action value sits right after the last variant, so it moves when one is appended. The
    // literal 146 in this loop has to move with it.
    EXPECT_EQ(NO_ACTION, ACTION_VARIANTS);
}

}  // namespace
}  // namespace zorv_game::screen
