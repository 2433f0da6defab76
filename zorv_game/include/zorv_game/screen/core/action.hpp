/*
 * Turns a click on a node into a small value that can be copied, compared and dispatched. A named
 * constructor stores the variant and casts or packs its payload into plain integers. The
 * predicates at the end take the discriminant and tell which handler owns the action. That handler
 * then reads the payload back through the accessor that matches the variant. The enum's order, the
 * variant count and the numbers in those predicates describe the same table, so a change to one
 * has to be carried through the others.
 */
#pragma once
// The one vocabulary of user-interface actions: every clickable node carries one, and the
// menu dispatcher, the match screen and the sliders each carry out their own share. The
// discriminant's order is fixed: handlers dispatch on it and test ranges of it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zorv_game/screen/core/hangar.hpp"
#include "zorv_rules/rules.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen {

namespace rules = zorv_rules::rules;

// Payload types whose owners live elsewhere; declared with the action that carries them.
enum class OrderMode : std::uint8_t { Move, Attack };
namespace account {
// Travels as a plain number in the payload of Focus and is read back by field(). Both ends cast
// through this enum, so the number has no meaning outside an Action.
enum class Field : std::uint8_t { Email, Password, Handle, SquadName };
}
namespace history {
// Payload of HistoryTab, read back by tab().
enum class Tab : std::uint8_t { Recent, Saved };
}
namespace lobby {
// Payload of ToggleSection, read back by section(). It names the section being toggled, not
// whether that section ends up open or closed, because the action has no second field for a state.
enum class Section : std::uint8_t {
    Base, CaptureTheFlag, AreaCapture, TowerDefense, Bots, Timers, Size, Features, Creatures,
};
}  // namespace lobby

// The action's variant without its payload.
enum class ActionVariant : std::uint8_t {
    // The values are implicit and start at 0, and each full row holds six, so a variant's number
    // is six times its row plus its column, both counted from 0. Quit, in row 18 and column 1, is
    // 109. Inserting or removing an entry shifts every later number, and the handler predicates
    // below spell these numbers out. This row and the next three, 0 to 23, belong to the match
    // screen.
    Kind, ConfirmPlace, ClearPlacement, Bot, CloseInspection, NextBot,
    Direction, Diagonal, LobStep, SetMode, Queue, MoveOnly,
    Repair, GiveFirst, Skip, Undo, Ready, Replay,
    ToggleUpgrades, UpgradeSeat, UpgradeBot, BuyUpgrade, UndoUpgrade, Cancel,
    // Restart is 24, the start of the long run of menu actions that ends at CancelDeleteSaved,
    // 103. An entry added inside this run also moves its end and everything after it.
    Restart, Matchmaking, PickPlaylist, EditPlaylistSquad, SearchForMatch, CancelSearch,
    PlayAgainstAI, CreateLobby, JoinLobby, Join, ConfirmSwitch, CancelSwitch,
    LeaveLobby, ExitLobby, Focus, SignIn, CreateAccount, PickPrimary,
    PickSecondary, PickAvatarBot, PickAvatarMap, SaveProfile, SignOut, Update,
    ReturnToLobby, Hangar, HangarBot, HangarPage, ToggleHangarMenu, SortHangarBy,
    OrderHangar, MatchHangarRating, FilterHangarRating, BuyBot, ConfirmPurchase, CancelPurchase,
    DismissUnlock, SaveHangar, NewSquad, CreateSquad, ClearDraftSlot, EditSquads,
    ReviseSquad, DeleteSquad, ConfirmDelete, CancelDelete, ChangeDefault, MakeDefault,
    CancelSquad, EditSquad, PickSquad, NewSquadForSeat, RandomSquadForSeat, PickDifficulty,
    AddHost, AddGuest, AddAi, CopyCode, ToggleLobbyPanel, PickMap,
    PickGameMode, MapDefaults, RemoveSeat, StartGame, Tutorial, Settings,
    ToggleShowTutorial, PickDefaultDifficulty, PickDefaultSquad, ToggleAutoplay, ToggleBoardLabels, MatchHistory,
    RetryHistory, HistoryTab, WatchReplay, SaveReplay, WatchSaved, DeleteSaved,
    // Ownership changes in the middle of this row: the first two entries, 102 and 103, close the
    // menu's run, and ReplayPlay, 104, opens the match screen's replay controls, which end with
    // ReplaySpeed at 108.
    ConfirmDeleteSaved, CancelDeleteSaved, ReplayPlay, ReplayStep, ReplayRound, ReplayToRound,
    // After ReplaySpeed the owner alternates from entry to entry: Quit (109) and ExitToMenu (111)
    // go to the menu, ToggleMenu (110) and Surrender (112) to the match screen, and
    // ConfirmSurrender (113) to the pointer handler. The predicates therefore test these one by
    // one instead of as a range.
    ReplaySpeed, Quit, ToggleMenu, ExitToMenu, Surrender, ConfirmSurrender,
    // KeepPlaying, 114, is the match screen's last action. SetMusic, 115, starts the second menu
    // range, which holds the settings values and toggles and runs to ToggleCreatureKind, 140.
    KeepPlaying, SetMusic, SetEffects, SetColumns, SetRows, SetScore,
    ToggleRespawns, SetRespawnRounds, SetRounds, SetCreatures, SetArea, ToggleStepResetsFlag,
    ToggleFlagsResetWithTime, SetFlagResetRounds, ToggleFlagHomeToScore, ToggleAreaMoves, SetAreaMoveRounds, SetTowerHealth,
    ToggleTowerEliminates, SetActWait, SetUpgradeWait, SetTurnSeconds, SetMinSquadRating, SetMaxSquadRating,
    // NudgeSlider, 141, splits the menu's last stretch in two, since the sliders carry it out
    // themselves. ToggleSection, 142, resumes the menu's share, which ends with ModeDefaults, 145.
    PickStream, PickTerrain, ToggleCreatureKind, NudgeSlider, ToggleSection, SaveSettings,
    LoadSettings, ModeDefaults,
};
// One more than the last discriminant, ModeDefaults at 145. The number is written out and not
// derived from the enum, so a new variant means raising it by hand. The "no action" byte below has
// to rise with it, or the new variant would take the value 146 and read as no action.
inline constexpr std::size_t ACTION_VARIANTS = 146;
// The byte an optional action uses for "no action"; never a valid action.
inline constexpr std::uint8_t NO_ACTION = 146;

namespace slider {
// A slider is keyed by the action it sets, without the value.
using SliderKey = ActionVariant;
}

// A one-byte discriminant and at most two payload fields. Constructors leave unused fields 0,
// so derived equality compares by value.
struct Action {
    // A default-constructed Action is not an empty one: it equals the Kind action with payload 0.
    // Absence has to be expressed outside this struct, for example with the reserved byte above.
    ActionVariant variant = ActionVariant::Kind;
    // Holds an index, an enum's number, a bool as 0 or 1, a choice shifted up by one, or a signed
    // number converted to unsigned. Only the variant tells which, so check it before calling an
    // accessor; the accessors themselves do not.
    std::size_t first = 0;
    // Filled by BuyUpgrade, with the node, and by NudgeSlider, with the step. The other named
    // constructors set it to 0.
    std::size_t second = 0;

    // The variant takes part in the comparison, so ReplayStep(1) and ReplayRound(1) differ
    // although their payloads match. Two Undo() values are equal because both payload fields are
    // 0, which is why an Action built by hand must zero the fields it does not use.
    friend bool operator==(const Action&, const Action&) = default;

    // The number to hand to the predicates at the end, such as
    // menu_handles(action.discriminant()). The enum's underlying type is already one byte, so the
    // cast loses nothing.
    constexpr std::uint8_t discriminant() const { return static_cast<std::uint8_t>(variant); }

    // The payload, read as the variant's type.
    constexpr rules::Kind robot_kind() const { return static_cast<rules::Kind>(first); }
    constexpr rules::Direction direction() const { return static_cast<rules::Direction>(first); }
    constexpr rules::Diagonal diagonal() const { return static_cast<rules::Diagonal>(first); }
    // Reads the signed payload of LobStep, ReplayStep and ReplayRound. A step of -1 is stored as a
    // huge unsigned number; going through signed_of and narrowing to eight bits gives -1 again.
    constexpr std::int8_t step() const { return static_cast<std::int8_t>(signed_of(first)); }
    constexpr OrderMode mode() const { return static_cast<OrderMode>(first); }
    // Serves the variants that carry a position or id as it is, among them Bot, RemoveSeat and
    // WatchReplay. For BuyUpgrade it is the robot, and node() gives the other half. No range is
    // checked, so the handler has to compare the index with its own list.
    constexpr std::size_t index() const { return first; }
    constexpr std::size_t node() const { return second; }
    constexpr account::Field field() const { return static_cast<account::Field>(first); }
    // For PickAvatarMap, which stores the map's own number. PickMap stores a choice shifted up by
    // one and has to be read with map_choice(); read through this accessor it would give the
    // number after the chosen map's.
    constexpr rules::Map map() const { return static_cast<rules::Map>(first); }
    constexpr hangar::Page page() const { return static_cast<hangar::Page>(first); }
    constexpr hangar::Menu menu() const { return static_cast<hangar::Menu>(first); }
    constexpr hangar::SortKey sort_key() const { return static_cast<hangar::SortKey>(first); }
    // For OrderHangar and PickDefaultSquad, whose bool is stored as 0 or 1.
    constexpr bool flag() const { return first != 0; }
    constexpr hangar::RatingFilter rating_filter() const { return static_cast<hangar::RatingFilter>(first); }
    // Signed counterpart of index(), for FilterHangarRating and the Set actions that carry a
    // number from SetMusic to SetMaxSquadRating. SetMode is not one of them: its payload is an
    // OrderMode, read by mode().
    constexpr std::int32_t value() const { return static_cast<std::int32_t>(signed_of(first)); }
    constexpr rules::Difficulty difficulty() const { return static_cast<rules::Difficulty>(first); }
    constexpr rules::SettingsFileKind settings_kind() const { return static_cast<rules::SettingsFileKind>(first); }
    // Undoes the shift made by pack: 0 stands for the random choice and n for the map numbered n -
    // 1. A stored 3 therefore gives map 2, and a stored 1 gives map 0. Zero has to be tested
    // first, since subtracting from it would wrap around.
    constexpr rules::MapChoice map_choice() const {
        return first == 0 ? rules::MapChoice::random() : rules::MapChoice::one(static_cast<rules::Map>(first - 1));
    }
    // The same encoding as map_choice(), read from PickGameMode: 0 is random and any other number
    // is the mode's number plus one.
    constexpr rules::ModeChoice mode_choice() const {
        return first == 0 ? rules::ModeChoice::random() : rules::ModeChoice::one(static_cast<rules::Mode>(first - 1));
    }
    constexpr history::Tab tab() const { return static_cast<history::Tab>(first); }
    // ReplayToRound carries an absolute, unsigned round, unlike ReplayRound, whose signed payload
    // is read by step().
    constexpr std::uint32_t round() const { return static_cast<std::uint32_t>(first); }
    constexpr rules::StreamChoice stream() const { return static_cast<rules::StreamChoice>(first); }
    constexpr rules::TerrainAmount terrain() const { return static_cast<rules::TerrainAmount>(first); }
    constexpr rules::CreatureKind creature() const { return static_cast<rules::CreatureKind>(first); }
    // For NudgeSlider the first field holds another variant's number. A nudge of the music slider
    // stores 115, which reads back as ActionVariant::SetMusic.
    constexpr slider::SliderKey slider_key() const { return static_cast<slider::SliderKey>(first); }
    // NudgeSlider's step rides in the second field.
    constexpr std::int8_t nudge() const { return static_cast<std::int8_t>(signed_of(second)); }
    // For ToggleSection only; other variants put unrelated numbers in the same field.
    constexpr lobby::Section section() const { return static_cast<lobby::Section>(first); }

    // One named constructor per variant.
    static constexpr Action Kind(rules::Kind value) { return {ActionVariant::Kind, static_cast<std::size_t>(value), 0}; }
    // Actions without a payload write both zeros out, so two of the same variant always compare
    // equal.
    static constexpr Action ConfirmPlace() { return {ActionVariant::ConfirmPlace, 0, 0}; }
    static constexpr Action ClearPlacement() { return {ActionVariant::ClearPlacement, 0, 0}; }
    static constexpr Action Bot(std::size_t value) { return {ActionVariant::Bot, static_cast<std::size_t>(value), 0}; }
    static constexpr Action CloseInspection() { return {ActionVariant::CloseInspection, 0, 0}; }
    static constexpr Action NextBot() { return {ActionVariant::NextBot, 0, 0}; }
    static constexpr Action Direction(rules::Direction value) { return {ActionVariant::Direction, static_cast<std::size_t>(value), 0}; }
    static constexpr Action Diagonal(rules::Diagonal value) { return {ActionVariant::Diagonal, static_cast<std::size_t>(value), 0}; }
    // A signed step goes through pack, which widens it with its sign before the conversion to
    // unsigned; step() reverses this.
    static constexpr Action LobStep(std::int8_t value) { return {ActionVariant::LobStep, pack(value), 0}; }
    static constexpr Action SetMode(OrderMode value) { return {ActionVariant::SetMode, static_cast<std::size_t>(value), 0}; }
    static constexpr Action Queue() { return {ActionVariant::Queue, 0, 0}; }
    static constexpr Action MoveOnly() { return {ActionVariant::MoveOnly, 0, 0}; }
    static constexpr Action Repair() { return {ActionVariant::Repair, 0, 0}; }
    static constexpr Action GiveFirst() { return {ActionVariant::GiveFirst, 0, 0}; }
    static constexpr Action Skip() { return {ActionVariant::Skip, 0, 0}; }
    static constexpr Action Undo() { return {ActionVariant::Undo, 0, 0}; }
    static constexpr Action Ready() { return {ActionVariant::Ready, 0, 0}; }
    static constexpr Action Replay() { return {ActionVariant::Replay, 0, 0}; }
    static constexpr Action ToggleUpgrades() { return {ActionVariant::ToggleUpgrades, 0, 0}; }
    static constexpr Action UpgradeSeat(std::size_t value) { return {ActionVariant::UpgradeSeat, static_cast<std::size_t>(value), 0}; }
    static constexpr Action UpgradeBot(std::size_t value) { return {ActionVariant::UpgradeBot, static_cast<std::size_t>(value), 0}; }
    // The order of the arguments matters, as both are plain indices and the compiler cannot catch
    // a swap: the robot goes first and is read by index(), the upgrade node second and is read by
    // node().
    static constexpr Action BuyUpgrade(std::size_t robot, std::size_t node) { return {ActionVariant::BuyUpgrade, robot, node}; }
    static constexpr Action UndoUpgrade() { return {ActionVariant::UndoUpgrade, 0, 0}; }
    static constexpr Action Cancel() { return {ActionVariant::Cancel, 0, 0}; }
    static constexpr Action Restart() { return {ActionVariant::Restart, 0, 0}; }
    static constexpr Action Matchmaking() { return {ActionVariant::Matchmaking, 0, 0}; }
    static constexpr Action PickPlaylist(std::size_t value) { return {ActionVariant::PickPlaylist, static_cast<std::size_t>(value), 0}; }
    static constexpr Action EditPlaylistSquad() { return {ActionVariant::EditPlaylistSquad, 0, 0}; }
    static constexpr Action SearchForMatch() { return {ActionVariant::SearchForMatch, 0, 0}; }
    static constexpr Action CancelSearch() { return {ActionVariant::CancelSearch, 0, 0}; }
    static constexpr Action PlayAgainstAI() { return {ActionVariant::PlayAgainstAI, 0, 0}; }
    static constexpr Action CreateLobby() { return {ActionVariant::CreateLobby, 0, 0}; }
    static constexpr Action JoinLobby() { return {ActionVariant::JoinLobby, 0, 0}; }
    static constexpr Action Join() { return {ActionVariant::Join, 0, 0}; }
    static constexpr Action ConfirmSwitch() { return {ActionVariant::ConfirmSwitch, 0, 0}; }
    static constexpr Action CancelSwitch() { return {ActionVariant::CancelSwitch, 0, 0}; }
    static constexpr Action LeaveLobby() { return {ActionVariant::LeaveLobby, 0, 0}; }
    static constexpr Action ExitLobby() { return {ActionVariant::ExitLobby, 0, 0}; }
    static constexpr Action Focus(account::Field value) { return {ActionVariant::Focus, static_cast<std::size_t>(value), 0}; }
    static constexpr Action SignIn() { return {ActionVariant::SignIn, 0, 0}; }
    static constexpr Action CreateAccount() { return {ActionVariant::CreateAccount, 0, 0}; }
    static constexpr Action PickPrimary(std::size_t value) { return {ActionVariant::PickPrimary, static_cast<std::size_t>(value), 0}; }
    static constexpr Action PickSecondary(std::size_t value) { return {ActionVariant::PickSecondary, static_cast<std::size_t>(value), 0}; }
    static constexpr Action PickAvatarBot(std::size_t value) { return {ActionVariant::PickAvatarBot, static_cast<std::size_t>(value), 0}; }
    // Stores the map's number without a shift, because an avatar's map is always a definite one
    // and needs no code for random.
    static constexpr Action PickAvatarMap(rules::Map value) { return {ActionVariant::PickAvatarMap, static_cast<std::size_t>(value), 0}; }
    static constexpr Action SaveProfile() { return {ActionVariant::SaveProfile, 0, 0}; }
    static constexpr Action SignOut() { return {ActionVariant::SignOut, 0, 0}; }
    static constexpr Action Update() { return {ActionVariant::Update, 0, 0}; }
    static constexpr Action ReturnToLobby() { return {ActionVariant::ReturnToLobby, 0, 0}; }
    static constexpr Action Hangar() { return {ActionVariant::Hangar, 0, 0}; }
    static constexpr Action HangarBot(std::size_t value) { return {ActionVariant::HangarBot, static_cast<std::size_t>(value), 0}; }
    static constexpr Action HangarPage(hangar::Page value) { return {ActionVariant::HangarPage, static_cast<std::size_t>(value), 0}; }
    static constexpr Action ToggleHangarMenu(hangar::Menu value) { return {ActionVariant::ToggleHangarMenu, static_cast<std::size_t>(value), 0}; }
    static constexpr Action SortHangarBy(hangar::SortKey value) { return {ActionVariant::SortHangarBy, static_cast<std::size_t>(value), 0}; }
    // The bool becomes 0 or 1, and flag() treats any nonzero number as true.
    static constexpr Action OrderHangar(bool value) { return {ActionVariant::OrderHangar, static_cast<std::size_t>(value), 0}; }
    static constexpr Action MatchHangarRating(hangar::RatingFilter value) { return {ActionVariant::MatchHangarRating, static_cast<std::size_t>(value), 0}; }
    static constexpr Action FilterHangarRating(std::int32_t value) { return {ActionVariant::FilterHangarRating, pack(value), 0}; }
    static constexpr Action BuyBot() { return {ActionVariant::BuyBot, 0, 0}; }
    static constexpr Action ConfirmPurchase() { return {ActionVariant::ConfirmPurchase, 0, 0}; }
    static constexpr Action CancelPurchase() { return {ActionVariant::CancelPurchase, 0, 0}; }
    static constexpr Action DismissUnlock() { return {ActionVariant::DismissUnlock, 0, 0}; }
    static constexpr Action SaveHangar() { return {ActionVariant::SaveHangar, 0, 0}; }
    static constexpr Action NewSquad() { return {ActionVariant::NewSquad, 0, 0}; }
    static constexpr Action CreateSquad() { return {ActionVariant::CreateSquad, 0, 0}; }
    static constexpr Action ClearDraftSlot(std::size_t value) { return {ActionVariant::ClearDraftSlot, static_cast<std::size_t>(value), 0}; }
    static constexpr Action EditSquads() { return {ActionVariant::EditSquads, 0, 0}; }
    static constexpr Action ReviseSquad(std::size_t value) { return {ActionVariant::ReviseSquad, static_cast<std::size_t>(value), 0}; }
    static constexpr Action DeleteSquad(std::size_t value) { return {ActionVariant::DeleteSquad, static_cast<std::size_t>(value), 0}; }
    static constexpr Action ConfirmDelete() { return {ActionVariant::ConfirmDelete, 0, 0}; }
    static constexpr Action CancelDelete() { return {ActionVariant::CancelDelete, 0, 0}; }
    static constexpr Action ChangeDefault() { return {ActionVariant::ChangeDefault, 0, 0}; }
    static constexpr Action MakeDefault(std::size_t value) { return {ActionVariant::MakeDefault, static_cast<std::size_t>(value), 0}; }
    static constexpr Action CancelSquad() { return {ActionVariant::CancelSquad, 0, 0}; }
    static constexpr Action EditSquad(std::size_t value) { return {ActionVariant::EditSquad, static_cast<std::size_t>(value), 0}; }
    static constexpr Action PickSquad(std::size_t value) { return {ActionVariant::PickSquad, static_cast<std::size_t>(value), 0}; }
    static constexpr Action NewSquadForSeat() { return {ActionVariant::NewSquadForSeat, 0, 0}; }
    static constexpr Action RandomSquadForSeat() { return {ActionVariant::RandomSquadForSeat, 0, 0}; }
    static constexpr Action PickDifficulty(rules::Difficulty value) { return {ActionVariant::PickDifficulty, static_cast<std::size_t>(value), 0}; }
    static constexpr Action AddHost() { return {ActionVariant::AddHost, 0, 0}; }
    static constexpr Action AddGuest() { return {ActionVariant::AddGuest, 0, 0}; }
    static constexpr Action AddAi() { return {ActionVariant::AddAi, 0, 0}; }
    static constexpr Action CopyCode() { return {ActionVariant::CopyCode, 0, 0}; }
    static constexpr Action ToggleLobbyPanel(rules::SettingsFileKind value) { return {ActionVariant::ToggleLobbyPanel, static_cast<std::size_t>(value), 0}; }
    // Resolves to the template overload of pack, which keeps 0 free for a choice without a value.
    // PickGameMode below works the same way.
    static constexpr Action PickMap(rules::MapChoice choice) { return {ActionVariant::PickMap, pack(choice), 0}; }
    static constexpr Action PickGameMode(rules::ModeChoice choice) { return {ActionVariant::PickGameMode, pack(choice), 0}; }
    static constexpr Action MapDefaults() { return {ActionVariant::MapDefaults, 0, 0}; }
    static constexpr Action RemoveSeat(std::size_t value) { return {ActionVariant::RemoveSeat, static_cast<std::size_t>(value), 0}; }
    static constexpr Action StartGame() { return {ActionVariant::StartGame, 0, 0}; }
    static constexpr Action Tutorial() { return {ActionVariant::Tutorial, 0, 0}; }
    static constexpr Action Settings() { return {ActionVariant::Settings, 0, 0}; }
    static constexpr Action ToggleShowTutorial() { return {ActionVariant::ToggleShowTutorial, 0, 0}; }
    static constexpr Action PickDefaultDifficulty(rules::Difficulty value) { return {ActionVariant::PickDefaultDifficulty, static_cast<std::size_t>(value), 0}; }
    static constexpr Action PickDefaultSquad(bool value) { return {ActionVariant::PickDefaultSquad, static_cast<std::size_t>(value), 0}; }
    static constexpr Action ToggleAutoplay() { return {ActionVariant::ToggleAutoplay, 0, 0}; }
    static constexpr Action ToggleBoardLabels() { return {ActionVariant::ToggleBoardLabels, 0, 0}; }
    static constexpr Action MatchHistory() { return {ActionVariant::MatchHistory, 0, 0}; }
    static constexpr Action RetryHistory() { return {ActionVariant::RetryHistory, 0, 0}; }
    static constexpr Action HistoryTab(history::Tab value) { return {ActionVariant::HistoryTab, static_cast<std::size_t>(value), 0}; }
    static constexpr Action WatchReplay(std::size_t value) { return {ActionVariant::WatchReplay, static_cast<std::size_t>(value), 0}; }
    static constexpr Action SaveReplay(std::size_t value) { return {ActionVariant::SaveReplay, static_cast<std::size_t>(value), 0}; }
    static constexpr Action WatchSaved(std::size_t value) { return {ActionVariant::WatchSaved, static_cast<std::size_t>(value), 0}; }
    static constexpr Action DeleteSaved(std::size_t value) { return {ActionVariant::DeleteSaved, static_cast<std::size_t>(value), 0}; }
    static constexpr Action ConfirmDeleteSaved() { return {ActionVariant::ConfirmDeleteSaved, 0, 0}; }
    static constexpr Action CancelDeleteSaved() { return {ActionVariant::CancelDeleteSaved, 0, 0}; }
    static constexpr Action ReplayPlay() { return {ActionVariant::ReplayPlay, 0, 0}; }
    static constexpr Action ReplayStep(std::int8_t value) { return {ActionVariant::ReplayStep, pack(value), 0}; }
    static constexpr Action ReplayRound(std::int8_t value) { return {ActionVariant::ReplayRound, pack(value), 0}; }
    // The round is unsigned, so a plain widening cast is enough and round() narrows it back
    // without going through signed_of.
    static constexpr Action ReplayToRound(std::uint32_t value) { return {ActionVariant::ReplayToRound, static_cast<std::size_t>(value), 0}; }
    static constexpr Action ReplaySpeed() { return {ActionVariant::ReplaySpeed, 0, 0}; }
    static constexpr Action Quit() { return {ActionVariant::Quit, 0, 0}; }
    static constexpr Action ToggleMenu() { return {ActionVariant::ToggleMenu, 0, 0}; }
    static constexpr Action ExitToMenu() { return {ActionVariant::ExitToMenu, 0, 0}; }
    static constexpr Action Surrender() { return {ActionVariant::Surrender, 0, 0}; }
    static constexpr Action ConfirmSurrender() { return {ActionVariant::ConfirmSurrender, 0, 0}; }
    static constexpr Action KeepPlaying() { return {ActionVariant::KeepPlaying, 0, 0}; }
    // From here on, the slider-like settings carry the complete new value and not a change to it.
    // Relative changes travel as NudgeSlider instead.
    static constexpr Action SetMusic(std::int32_t value) { return {ActionVariant::SetMusic, pack(value), 0}; }
    static constexpr Action SetEffects(std::int32_t value) { return {ActionVariant::SetEffects, pack(value), 0}; }
    static constexpr Action SetColumns(std::int32_t value) { return {ActionVariant::SetColumns, pack(value), 0}; }
    static constexpr Action SetRows(std::int32_t value) { return {ActionVariant::SetRows, pack(value), 0}; }
    static constexpr Action SetScore(std::int32_t value) { return {ActionVariant::SetScore, pack(value), 0}; }
    static constexpr Action ToggleRespawns() { return {ActionVariant::ToggleRespawns, 0, 0}; }
    static constexpr Action SetRespawnRounds(std::int32_t value) { return {ActionVariant::SetRespawnRounds, pack(value), 0}; }
    static constexpr Action SetRounds(std::int32_t value) { return {ActionVariant::SetRounds, pack(value), 0}; }
    static constexpr Action SetCreatures(std::int32_t value) { return {ActionVariant::SetCreatures, pack(value), 0}; }
    static constexpr Action SetArea(std::int32_t value) { return {ActionVariant::SetArea, pack(value), 0}; }
    static constexpr Action ToggleStepResetsFlag() { return {ActionVariant::ToggleStepResetsFlag, 0, 0}; }
    static constexpr Action ToggleFlagsResetWithTime() { return {ActionVariant::ToggleFlagsResetWithTime, 0, 0}; }
    static constexpr Action SetFlagResetRounds(std::int32_t value) { return {ActionVariant::SetFlagResetRounds, pack(value), 0}; }
    static constexpr Action ToggleFlagHomeToScore() { return {ActionVariant::ToggleFlagHomeToScore, 0, 0}; }
    static constexpr Action ToggleAreaMoves() { return {ActionVariant::ToggleAreaMoves, 0, 0}; }
    static constexpr Action SetAreaMoveRounds(std::int32_t value) { return {ActionVariant::SetAreaMoveRounds, pack(value), 0}; }
    static constexpr Action SetTowerHealth(std::int32_t value) { return {ActionVariant::SetTowerHealth, pack(value), 0}; }
    static constexpr Action ToggleTowerEliminates() { return {ActionVariant::ToggleTowerEliminates, 0, 0}; }
    static constexpr Action SetActWait(std::int32_t value) { return {ActionVariant::SetActWait, pack(value), 0}; }
    static constexpr Action SetUpgradeWait(std::int32_t value) { return {ActionVariant::SetUpgradeWait, pack(value), 0}; }
    static constexpr Action SetTurnSeconds(std::int32_t value) { return {ActionVariant::SetTurnSeconds, pack(value), 0}; }
    static constexpr Action SetMinSquadRating(std::int32_t value) { return {ActionVariant::SetMinSquadRating, pack(value), 0}; }
    static constexpr Action SetMaxSquadRating(std::int32_t value) { return {ActionVariant::SetMaxSquadRating, pack(value), 0}; }
    static constexpr Action PickStream(rules::StreamChoice value) { return {ActionVariant::PickStream, static_cast<std::size_t>(value), 0}; }
    static constexpr Action PickTerrain(rules::TerrainAmount value) { return {ActionVariant::PickTerrain, static_cast<std::size_t>(value), 0}; }
    static constexpr Action ToggleCreatureKind(rules::CreatureKind value) { return {ActionVariant::ToggleCreatureKind, static_cast<std::size_t>(value), 0}; }
    // Names the slider by the variant it sets and adds a signed step, so
    // NudgeSlider(ActionVariant::SetMusic, -1) stores 115 in the first field and the packed -1 in
    // the second. The parameter type admits any variant; passing one that belongs to a slider is
    // up to the caller.
    static constexpr Action NudgeSlider(ActionVariant key, std::int8_t step) { return {ActionVariant::NudgeSlider, static_cast<std::size_t>(key), pack(step)}; }
    static constexpr Action ToggleSection(lobby::Section value) { return {ActionVariant::ToggleSection, static_cast<std::size_t>(value), 0}; }
    static constexpr Action SaveSettings(rules::SettingsFileKind value) { return {ActionVariant::SaveSettings, static_cast<std::size_t>(value), 0}; }
    static constexpr Action LoadSettings(rules::SettingsFileKind value) { return {ActionVariant::LoadSettings, static_cast<std::size_t>(value), 0}; }
    static constexpr Action ModeDefaults() { return {ActionVariant::ModeDefaults, 0, 0}; }

private:
    // Narrower signed arguments are first widened to 64 bits with their sign, then wrapped to
    // unsigned. With a 64-bit size_t, -1 becomes the largest value, all bits set, and the
    // narrowing in step(), value() and nudge() recovers -1 from its low bits.
    static constexpr std::size_t pack(std::int64_t v) { return static_cast<std::size_t>(v); }
    // Chosen for arguments of type rules::Choice<T>, while plain numbers take the overload above.
    template <class T>
    static constexpr std::size_t pack(rules::Choice<T> c) {
        // The added one keeps entry 0 of the enum apart from an absent value: no value packs to 0,
        // entry 0 to 1 and entry 2 to 3. map_choice() and mode_choice() subtract it again, so both
        // sides must change together.
        return c.value ? static_cast<std::size_t>(*c.value) + 1 : 0;
    }
    // Inverse of the integer pack. Callers still narrow the result to the width the payload had
    // when it was packed.
    static constexpr std::int64_t signed_of(std::size_t v) { return static_cast<std::int64_t>(v); }
};

// The variant name, then the payloads' debug texts in parentheses: "BuyUpgrade(1, 3)".
// The trailer script finds buttons by this text.
std::string debug_text(const Action& action);
// Takes the bare variant, so it can also name a slider key, which is the same type.
std::string_view name(ActionVariant variant);

// Which handler carries out an action, by discriminant (146 belongs to none).
constexpr bool menu_handles(std::uint8_t d) {
    // Covers Restart to CancelDeleteSaved, Quit, ExitToMenu, SetMusic to ToggleCreatureKind, and
    // ToggleSection to ModeDefaults. Together the four predicates claim each number from 0 to 145
    // exactly once. Keep it that way when a variant is added: a number claimed twice would have
    // two owners, and one left out would have none.
    return (d >= 24 && d <= 103) || d == 109 || d == 111 || (d >= 115 && d <= 140) || (d >= 142 && d <= 145);
}
constexpr bool match_screen_handles(std::uint8_t d) {
    // Covers Kind to Cancel, the replay controls, ToggleMenu, Surrender and KeepPlaying. The first
    // test needs no lower bound because the argument is unsigned.
    return d <= 23 || (d >= 104 && d <= 108) || d == 110 || d == 112 || d == 114;
}
// 113 is ConfirmSurrender, which the match screen's tests step over although its neighbours
// Surrender and KeepPlaying are handled there.
constexpr bool pointer_handles(std::uint8_t d) { return d == 113; }
// 141 is NudgeSlider. Only the nudge goes to the sliders: the action that sets the same slider's
// value outright, such as SetMusic at 115, belongs to the menu.
constexpr bool sliders_handle(std::uint8_t d) { return d == 141; }

}  // namespace zorv_game::screen
