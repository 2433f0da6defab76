/*
 * Turns an action into readable debug text such as "Ready" or "LobStep(2)". One table, indexed by
 * the action's variant number, supplies the name and says which kind of payload the action
 * carries. The public functions read that table, and debug_text passes the payload kind on to
 * payload_text, which calls the matching accessor or looks the raw value up in a small name list.
 * The tables rely on position alone, so their order must match the numbering of the enums they
 * describe.
 */
#include "zorv_game/screen/core/action.hpp"

#include <array>

#include <fmt/format.h>

namespace zorv_game::screen {

namespace {

using namespace std::string_view_literals;

// Says how to read and print an action's payload, not what the action means. Actions with the same
// shape share a kind: LobStep, ReplayStep and ReplayRound all use Step.
enum class Payload : std::uint8_t {
    // None must stay first. Its value is zero, so a table entry left without an initialiser counts
    // as having no payload.
    None, RobotKind, Direction, Diagonal, Step, OrderMode, Index, TwoIndices, TextField, Map,
    HangarPage, HangarMenu, SortKey, Flag, RatingFilter, Value, Difficulty, SettingsFile,
    MapChoice, ModeChoice, HistoryTab, Round, Stream, Terrain, Creature, Nudge, Section,
};

// The name views a string literal, so it stays valid for the whole run and can be handed out
// without copying.
struct Entry {
    std::string_view name;
    Payload payload;
};

// Row n describes the variant numbered n. Too many rows fail to compile, but too few leave blank
// names at the end, and two swapped rows go unnoticed by the compiler. A new variant therefore
// needs its row at the same position as in the enum, with the payload kind that fits its accessor.
constexpr std::array<Entry, ACTION_VARIANTS> kActions{{
    {"Kind", Payload::RobotKind},
    {"ConfirmPlace", Payload::None},
    {"ClearPlacement", Payload::None},
    {"Bot", Payload::Index},
    {"CloseInspection", Payload::None},
    {"NextBot", Payload::None},
    {"Direction", Payload::Direction},
    {"Diagonal", Payload::Diagonal},
    {"LobStep", Payload::Step},
    {"SetMode", Payload::OrderMode},
    {"Queue", Payload::None},
    {"MoveOnly", Payload::None},
    {"Repair", Payload::None},
    {"GiveFirst", Payload::None},
    {"Skip", Payload::None},
    {"Undo", Payload::None},
    {"Ready", Payload::None},
    {"Replay", Payload::None},
    {"ToggleUpgrades", Payload::None},
    {"UpgradeSeat", Payload::Index},
    {"UpgradeBot", Payload::Index},
    {"BuyUpgrade", Payload::TwoIndices},
    {"UndoUpgrade", Payload::None},
    {"Cancel", Payload::None},
    {"Restart", Payload::None},
    {"Matchmaking", Payload::None},
    {"PickPlaylist", Payload::Index},
    {"EditPlaylistSquad", Payload::None},
    {"SearchForMatch", Payload::None},
    {"CancelSearch", Payload::None},
    {"PlayAgainstAI", Payload::None},
    {"CreateLobby", Payload::None},
    {"JoinLobby", Payload::None},
    {"Join", Payload::None},
    {"ConfirmSwitch", Payload::None},
    {"CancelSwitch", Payload::None},
    {"LeaveLobby", Payload::None},
    {"ExitLobby", Payload::None},
    {"Focus", Payload::TextField},
    {"SignIn", Payload::None},
    {"CreateAccount", Payload::None},
    {"PickPrimary", Payload::Index},
    {"PickSecondary", Payload::Index},
    {"PickAvatarBot", Payload::Index},
    {"PickAvatarMap", Payload::Map},
    {"SaveProfile", Payload::None},
    {"SignOut", Payload::None},
    {"Update", Payload::None},
    {"ReturnToLobby", Payload::None},
    {"Hangar", Payload::None},
    {"HangarBot", Payload::Index},
    {"HangarPage", Payload::HangarPage},
    {"ToggleHangarMenu", Payload::HangarMenu},
    {"SortHangarBy", Payload::SortKey},
    {"OrderHangar", Payload::Flag},
    {"MatchHangarRating", Payload::RatingFilter},
    {"FilterHangarRating", Payload::Value},
    {"BuyBot", Payload::None},
    {"ConfirmPurchase", Payload::None},
    {"CancelPurchase", Payload::None},
    {"DismissUnlock", Payload::None},
    {"SaveHangar", Payload::None},
    {"NewSquad", Payload::None},
    {"CreateSquad", Payload::None},
    {"ClearDraftSlot", Payload::Index},
    {"EditSquads", Payload::None},
    {"ReviseSquad", Payload::Index},
    {"DeleteSquad", Payload::Index},
    {"ConfirmDelete", Payload::None},
    {"CancelDelete", Payload::None},
    {"ChangeDefault", Payload::None},
    {"MakeDefault", Payload::Index},
    {"CancelSquad", Payload::None},
    {"EditSquad", Payload::Index},
    {"PickSquad", Payload::Index},
    {"NewSquadForSeat", Payload::None},
    {"RandomSquadForSeat", Payload::None},
    {"PickDifficulty", Payload::Difficulty},
    {"AddHost", Payload::None},
    {"AddGuest", Payload::None},
    {"AddAi", Payload::None},
    {"CopyCode", Payload::None},
    {"ToggleLobbyPanel", Payload::SettingsFile},
    {"PickMap", Payload::MapChoice},
    {"PickGameMode", Payload::ModeChoice},
    {"MapDefaults", Payload::None},
    {"RemoveSeat", Payload::Index},
    {"StartGame", Payload::None},
    {"Tutorial", Payload::None},
    {"Settings", Payload::None},
    {"ToggleShowTutorial", Payload::None},
    {"PickDefaultDifficulty", Payload::Difficulty},
    {"PickDefaultSquad", Payload::Flag},
    {"ToggleAutoplay", Payload::None},
    {"ToggleBoardLabels", Payload::None},
    {"MatchHistory", Payload::None},
    {"RetryHistory", Payload::None},
    {"HistoryTab", Payload::HistoryTab},
    {"WatchReplay", Payload::Index},
    {"SaveReplay", Payload::Index},
    {"WatchSaved", Payload::Index},
    {"DeleteSaved", Payload::Index},
    {"ConfirmDeleteSaved", Payload::None},
    {"CancelDeleteSaved", Payload::None},
    {"ReplayPlay", Payload::None},
    {"ReplayStep", Payload::Step},
    {"ReplayRound", Payload::Step},
    {"ReplayToRound", Payload::Round},
    {"ReplaySpeed", Payload::None},
    {"Quit", Payload::None},
    {"ToggleMenu", Payload::None},
    {"ExitToMenu", Payload::None},
    {"Surrender", Payload::None},
    {"ConfirmSurrender", Payload::None},
    {"KeepPlaying", Payload::None},
    {"SetMusic", Payload::Value},
    {"SetEffects", Payload::Value},
    {"SetColumns", Payload::Value},
    {"SetRows", Payload::Value},
    {"SetScore", Payload::Value},
    {"ToggleRespawns", Payload::None},
    {"SetRespawnRounds", Payload::Value},
    {"SetRounds", Payload::Value},
    {"SetCreatures", Payload::Value},
    {"SetArea", Payload::Value},
    {"ToggleStepResetsFlag", Payload::None},
    {"ToggleFlagsResetWithTime", Payload::None},
    {"SetFlagResetRounds", Payload::Value},
    {"ToggleFlagHomeToScore", Payload::None},
    {"ToggleAreaMoves", Payload::None},
    {"SetAreaMoveRounds", Payload::Value},
    {"SetTowerHealth", Payload::Value},
    {"ToggleTowerEliminates", Payload::None},
    {"SetActWait", Payload::Value},
    {"SetUpgradeWait", Payload::Value},
    {"SetTurnSeconds", Payload::Value},
    {"SetMinSquadRating", Payload::Value},
    {"SetMaxSquadRating", Payload::Value},
    {"PickStream", Payload::Stream},
    {"PickTerrain", Payload::Terrain},
    {"ToggleCreatureKind", Payload::Creature},
    {"NudgeSlider", Payload::Nudge},
    {"ToggleSection", Payload::Section},
    {"SaveSettings", Payload::SettingsFile},
    {"LoadSettings", Payload::SettingsFile},
    {"ModeDefaults", Payload::None},
}};

// The size is deduced from the list, so lengthening a list needs no change here.
template <std::size_t N>
std::string_view pick(std::size_t v, const std::array<std::string_view, N>& names) {
    // An index past the end prints as "?" instead of reading outside the list: with four fields, 3
    // gives "SquadName" and 4 gives "?".
    return v < N ? names[v] : "?"sv;
}

// Value names the landed types do not spell as the action's debug text does.
constexpr std::array kOrderModes{"Move"sv, "Attack"sv};
// The sv suffix matters: it makes the deduced element type string_view, which pick requires. Plain
// literals would deduce const char* and the call would not compile.
constexpr std::array kFields{"Email"sv, "Password"sv, "Handle"sv, "SquadName"sv};
constexpr std::array kPages{"Bots"sv, "Pilot"sv, "Squads"sv};
constexpr std::array kMenus{"Sort"sv, "Filter"sv};
// Listed by stored number, not alphabetically, so 0 prints "Stars". Sorting the names would
// mislabel every action that sorts the hangar.
constexpr std::array kSortKeys{"Stars"sv, "Health"sv, "Move"sv, "Damage"sv, "Alphabetical"sv};
constexpr std::array kRatingFilters{"AtLeast"sv, "AtMost"sv, "Exactly"sv};
constexpr std::array kDifficulties{"Novice"sv, "Intermediate"sv, "Expert"sv};
constexpr std::array kTabs{"Recent"sv, "Saved"sv};
constexpr std::array kStreams{"Enabled"sv, "Disabled"sv, "Random"sv};
// "None" is a real choice here, so PickTerrain with 0 prints "PickTerrain(None)", unlike the bare
// "None" given for an unknown variant.
constexpr std::array kTerrain{"None"sv, "Light"sv, "Heavy"sv};
// The longest of the lists, with nine names numbered 0 to 8; a section added to the enum prints as
// "?" until its name is added here.
constexpr std::array kSections{"Base"sv, "CaptureTheFlag"sv, "AreaCapture"sv, "TowerDefense"sv, "Bots"sv,
                               "Timers"sv, "Size"sv, "Features"sv, "Creatures"sv};

// Returns only the text that goes between the brackets. The payload kind must come from the
// action's own table row, since the accessor is chosen by it and not by the variant.
std::string payload_text(const Action& a, Payload payload) {
    switch (payload) {
        // debug_text returns before calling with this kind; the case keeps the switch complete, so
        // a compiler can warn when a new kind is not handled.
        case Payload::None: return {};
        case Payload::RobotKind: return std::string(rules::debug_name(a.robot_kind()));
        case Payload::Direction: return std::string(rules::debug_name(a.direction()));
        case Payload::Diagonal: return std::string(rules::debug_name(a.diagonal()));
        case Payload::Step: return fmt::format("{}", a.step());
        // The kinds that use pick read the raw first value rather than a typed accessor, so a
        // number without a name still prints something.
        case Payload::OrderMode: return std::string(pick(a.first, kOrderModes));
        case Payload::Index: return fmt::format("{}", a.index());
        // Both numbers go in one string, so index 1 with node 4 prints as "BuyUpgrade(1, 4)".
        case Payload::TwoIndices: return fmt::format("{}, {}", a.index(), a.node());
        case Payload::TextField: return std::string(pick(a.first, kFields));
        case Payload::Map: return std::string(rules::debug_name(a.map()));
        case Payload::HangarPage: return std::string(pick(a.first, kPages));
        case Payload::HangarMenu: return std::string(pick(a.first, kMenus));
        case Payload::SortKey: return std::string(pick(a.first, kSortKeys));
        case Payload::Flag: return a.flag() ? "true" : "false";
        case Payload::RatingFilter: return std::string(pick(a.first, kRatingFilters));
        case Payload::Value: return fmt::format("{}", a.value());
        case Payload::Difficulty: return std::string(pick(a.first, kDifficulties));
        case Payload::SettingsFile: return std::string(rules::debug_name(a.settings_kind()));
        case Payload::MapChoice: return rules::debug_form(a.map_choice());
        case Payload::ModeChoice: return rules::debug_form(a.mode_choice());
        case Payload::HistoryTab: return std::string(pick(a.first, kTabs));
        case Payload::Round: return fmt::format("{}", a.round());
        case Payload::Stream: return std::string(pick(a.first, kStreams));
        case Payload::Terrain: return std::string(pick(a.first, kTerrain));
        case Payload::Creature: return std::string(rules::debug_name(a.creature()));
        // The slider is printed by name and followed by the amount, which keeps the two parts
        // apart in the text.
        case Payload::Nudge: return fmt::format("{}, {}", name(a.slider_key()), a.nudge());
        case Payload::Section: return std::string(pick(a.first, kSections));
    }
    // Every kind returns inside the switch, so this is reached only by a value outside the enum,
    // and it gives empty text.
    return {};
}

}  // namespace

// The view points at a literal in the table, so callers may keep it.
std::string_view name(ActionVariant variant) {
    const auto d = static_cast<std::size_t>(variant);
    // A number beyond the table reads as "None" rather than indexing past the end.
    return d < ACTION_VARIANTS ? kActions[d].name : "None"sv;
}

// Checks the range itself instead of going through name, because it also needs the row's payload
// kind.
std::string debug_text(const Action& action) {
    const auto d = static_cast<std::size_t>(action.variant);
    if (d >= ACTION_VARIANTS) return "None";
    const Entry& e = kActions[d];
    // Actions without a payload return here, so they print without empty brackets: "Undo", not
    // "Undo()".
    if (e.payload == Payload::None) return std::string(e.name);
    return fmt::format("{}({})", e.name, payload_text(action, e.payload));
}

}  // namespace zorv_game::screen
