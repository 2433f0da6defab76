/*
 * Applies lobby setting edits to the local lobby copy and sends matching updates to the server.
 * edit_for turns an action into an Edit, a function that changes the copy and returns the keys to
 * send, or nothing when there is nothing to do. change_settings runs an Edit, and send_update
 * queues its result as a job for the current lobby. Settings files take a longer path:
 * save_settings leaves a request, and receive_settings_file polls the file task and passes loaded
 * text to load_settings, which checks it fully before sending one update.
 */
#include <algorithm>
#include <array>
#include <limits>

#include <fmt/format.h>

#include "engine/check.hpp"
#include "zorv_game/net/wire.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/title/navigation.hpp"
#include "zorv_game/unicode.hpp"
#include "zorv_rules/settings_file.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::title {

namespace {

namespace rw = zorv_rules::wire;
namespace sf = zorv_rules::settings_file;
using zorv_server_api::Lobby;
using zorv_server_api::LobbyUpdate;
using Update = std::optional<LobbyUpdate>;
using V = ActionVariant;
using zorv_rules::rules::SettingsFileKind;

// save_settings indexes this by the Map enum's numeric value, so the order must follow the enum.
// The random choice has no enum value and uses the last entry, index 4.
constexpr std::array<std::string_view, 5> kMapNames = {"EVERGREEN FOREST", "VOLCANIC EDGE", "WILD TUNDRA",
                                                       "VOID STAGE", "RANDOM MAP"};
// The same rule holds for modes: enum order first, then the random entry at index 5.
constexpr std::array<std::string_view, 6> kModeNames = {"ELIMINATION",   "CAPTURE THE FLAG", "AREA CAPTURE",
                                                        "TOWER DEFENSE", "PAYLOAD",          "RANDOM MODE"};

// The numbers and switches that an edit sets as they come, with the update key of each.
struct NumberEdit {
    // A row ties an action to a member of Lobby and the matching optional of LobbyUpdate. Two
    // members of the wrong pair would still compile, and the copy would then change one setting
    // while the server got another.
    V variant;
    std::int32_t Lobby::*field;
    std::optional<std::int32_t> LobbyUpdate::*key;
};
// A plain number needs only a row here to become editable. Settings that affect a second field,
// such as the score or the rating bounds, have their own functions.
constexpr NumberEdit kNumbers[] = {
    {V::SetRespawnRounds, &Lobby::respawnRounds, &LobbyUpdate::respawnRounds},
    {V::SetRounds, &Lobby::roundLimit, &LobbyUpdate::roundLimit},
    {V::SetCreatures, &Lobby::creatures, &LobbyUpdate::creatures},
    {V::SetFlagResetRounds, &Lobby::flagResetRounds, &LobbyUpdate::flagResetRounds},
    {V::SetAreaMoveRounds, &Lobby::areaMoveRounds, &LobbyUpdate::areaMoveRounds},
    {V::SetTowerHealth, &Lobby::towerHealth, &LobbyUpdate::towerHealth},
    {V::SetActWait, &Lobby::actWaitSeconds, &LobbyUpdate::actWaitSeconds},
    {V::SetUpgradeWait, &Lobby::upgradeWaitSeconds, &LobbyUpdate::upgradeWaitSeconds},
    {V::SetTurnSeconds, &Lobby::turnSeconds, &LobbyUpdate::turnSeconds},
};
struct SwitchEdit {
    // The rows work as in NumberEdit, but no value comes with the action: the edit flips what the
    // copy holds.
    V variant;
    bool Lobby::*field;
    std::optional<bool> LobbyUpdate::*key;
};
constexpr SwitchEdit kSwitches[] = {
    {V::ToggleRespawns, &Lobby::respawns, &LobbyUpdate::respawns},
    {V::ToggleStepResetsFlag, &Lobby::stepResetsFlag, &LobbyUpdate::stepResetsFlag},
    {V::ToggleFlagsResetWithTime, &Lobby::flagsResetWithTime, &LobbyUpdate::flagsResetWithTime},
    {V::ToggleFlagHomeToScore, &Lobby::flagHomeToScore, &LobbyUpdate::flagHomeToScore},
    {V::ToggleAreaMoves, &Lobby::areaMoves, &LobbyUpdate::areaMoves},
    {V::ToggleTowerEliminates, &Lobby::towerEliminates, &LobbyUpdate::towerEliminates},
};

// The default score of a mode for the lobby's seats; random counts as elimination.
std::int32_t default_score(zorv_rules::rules::ModeChoice mode, const Lobby& lobby) {
    // The seat count is part of the calculation, so the same mode can give different scores in
    // different lobbies.
    const auto score = zorv_rules::rules::Settings::default_score(
        mode.value.value_or(zorv_rules::rules::Mode::Elimination), lobby.seats.size());
    // The score is unsigned and the contract's field is a signed 32-bit number. A score above
    // 2147483647 goes to engine::fail, because the cast below would turn it negative.
    if (score > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        engine::fail("a match's numbers fit the contract's int32");
    return static_cast<std::int32_t>(score);
}

// An unreadable mode counts as elimination, which gives callers a choice to compare and score
// with.
zorv_rules::rules::ModeChoice mode_choice(const Lobby& lobby) {
    return rw::parse_mode_choice(lobby.mode).value_or(
        zorv_rules::rules::ModeChoice::one(zorv_rules::rules::Mode::Elimination));
}

Update automatic_score(Lobby& lobby) {
    if (lobby.scoreToWinAuto) return std::nullopt;
    lobby.scoreToWinAuto = true;
    // The copy gets a locally computed score so the page can show it at once. The update carries
    // only the switch, not this number.
    lobby.scoreToWin = default_score(mode_choice(lobby), lobby);
    LobbyUpdate update;
    update.scoreToWinAuto = true;
    return update;
}

Update fixed_score(Lobby& lobby, std::int32_t value) {
    // The same number is still a change while scoring is automatic. With an automatic 5, asking
    // for 5 sends the score and turns the switch off; with a fixed 5 it sends nothing.
    if (!lobby.scoreToWinAuto && lobby.scoreToWin == value) return std::nullopt;
    LobbyUpdate update;
    update.scoreToWin = value;
    // Without the switch the server would keep scoring automatically and the copy flip back.
    if (lobby.scoreToWinAuto) update.scoreToWinAuto = false;
    lobby.scoreToWin = value;
    // Cleared only after the test above has read it, or the update would lack the switch.
    lobby.scoreToWinAuto = false;
    return update;
}

// A bound that moves its partner sends both, so the server never holds a minimum above the maximum.
Update rating_bound(Lobby& lobby, std::int32_t value, bool minimum) {
    // The references let one body serve both bounds: set is the one being edited, partner the one
    // that may have to follow.
    std::int32_t& set = minimum ? lobby.minSquadHalfStars : lobby.maxSquadHalfStars;
    std::int32_t& partner = minimum ? lobby.maxSquadHalfStars : lobby.minSquadHalfStars;
    if (set == value) return std::nullopt;
    set = value;
    LobbyUpdate update;
    (minimum ? update.minSquadHalfStars : update.maxSquadHalfStars) = value;
    const bool crossed = minimum ? value > partner : partner > value;
    // Zero on either side takes no part in the ordering. With bounds 4 and 6, a minimum of 8
    // raises the maximum to 8 and sends both, while a maximum of 0 leaves the minimum at 4.
    if (crossed && value != 0 && partner != 0) {
        partner = value;
        (minimum ? update.maxSquadHalfStars : update.minSquadHalfStars) = value;
    }
    return update;
}

Update toggle_creature(Lobby& lobby, zorv_rules::rules::CreatureKind kind) {
    const auto choice = rw::parse_map_choice(lobby.map.id);
    // A random choice holds no map to take a creature list from, so the edit does nothing. This
    // test must also come before the choice's value is read below.
    if (choice && choice->is_random()) return std::nullopt;
    const auto map = choice ? *choice->value : zorv_rules::rules::Map::EvergreenForest;
    const auto kinds = rw::map_creatures(map);
    auto& disabled = lobby.disabledCreatures;
    // Names that do not belong to the current map are removed first, so leftovers from another map
    // are not sent along.
    std::erase_if(disabled, [&](const std::string& name) {
        return std::none_of(kinds.begin(), kinds.end(),
                            [&](auto k) { return zorv_rules::rules::wire_name(k) == name; });
    });
    const std::string name(zorv_rules::rules::wire_name(kind));
    // The list holds what is switched off: a listed name is removed, which enables the creature,
    // and an unlisted one is added.
    if (const auto at = std::find(disabled.begin(), disabled.end(), name); at != disabled.end()) disabled.erase(at);
    else disabled.push_back(name);
    LobbyUpdate update;
    // The whole list is sent, not just the toggled name, so pruned names disappear from the update
    // as well.
    update.disabledCreatures = disabled;
    return update;
}

Update map_defaults(Lobby& lobby) {
    // Nothing is sent when the size is automatic, the creature count is 2 and the board choices
    // equal a default BoardChoices. All three must hold to skip the reset.
    if (lobby.map.autoSize && lobby.creatures == 2 && net::wire::LobbyExt::board(lobby) == rw::BoardChoices{})
        return std::nullopt;
    return net::wire::LobbyExt::reset_map_settings(lobby);
}

Update mode_defaults(Lobby& lobby) {
    if (net::wire::LobbyExt::has_mode_defaults(lobby)) return std::nullopt;
    return net::wire::LobbyExt::reset_mode_settings(lobby);
}

// Stream and terrain compare with the board the lobby's settings describe, not the stored text.
template <class C>
Navigation::Edit board_choice(C choice, C rw::BoardChoices::*feature, std::string Lobby::*field,
                              std::optional<std::string> LobbyUpdate::*key) {
    // Captured by value, because the returned function runs after this call's parameters are gone.
    return [=](Lobby& lobby) -> Update {
        if (net::wire::LobbyExt::board(lobby).*feature == choice) return std::nullopt;
        lobby.*field = std::string(zorv_rules::rules::wire_name(choice));
        LobbyUpdate update;
        // Taken from the copy just written, so both sides hold the same wire name.
        update.*key = lobby.*field;
        return update;
    };
}

std::uint8_t report_kind(SettingsFileKind kind) { return kind == SettingsFileKind::Map ? 1 : 0; }

// The picked file's last path component as text.
std::string file_name(const std::filesystem::path& path) { return unicode::replace_invalid(path.filename().string()); }

}  // namespace

// Looks the action up in the two tables first, then in the switch for edits with a rule of their
// own. The returned functions capture plain values and not the action, so they do not depend on
// its lifetime.
Navigation::Edit Navigation::edit_for(const Action& action) {
    const V variant = action.variant;
    const std::int32_t value = action.value();
    for (const auto& e : kNumbers)
        if (e.variant == variant)
            return [e, value](Lobby& lobby) -> Update {
                if (lobby.*e.field == value) return std::nullopt;
                lobby.*e.field = value;
                LobbyUpdate update;
                update.*e.key = value;
                return update;
            };
    for (const auto& e : kSwitches)
        if (e.variant == variant)
            return [e](Lobby& lobby) -> Update {
                // Flips the value held when the edit runs, not when it was created, so a switch
                // edit always yields an update.
                lobby.*e.field = !(lobby.*e.field);
                LobbyUpdate update;
                update.*e.key = lobby.*e.field;
                return update;
            };
    switch (variant) {
        case V::MapDefaults: return map_defaults;
        case V::ModeDefaults: return mode_defaults;
        case V::SetScore:
            // The value -1 stands for automatic scoring; other values are taken as a fixed score.
            if (value == -1) return automatic_score;
            return [value](Lobby& lobby) { return fixed_score(lobby, value); };
        case V::SetArea:
            return [value](Lobby& lobby) -> Update {
                if (lobby.areaSize == value) return std::nullopt;
                lobby.areaSize = value;
                LobbyUpdate update;
                update.areaSize = value;
                return update;
            };
        case V::SetMinSquadRating: return [value](Lobby& lobby) { return rating_bound(lobby, value, true); };
        case V::SetMaxSquadRating: return [value](Lobby& lobby) { return rating_bound(lobby, value, false); };
        case V::PickStream:
            return board_choice(action.stream(), &rw::BoardChoices::stream, &Lobby::stream, &LobbyUpdate::stream);
        case V::PickTerrain:
            return board_choice(action.terrain(), &rw::BoardChoices::terrain, &Lobby::terrain, &LobbyUpdate::terrain);
        case V::ToggleCreatureKind: {
            const auto kind = action.creature();
            return [kind](Lobby& lobby) { return toggle_creature(lobby, kind); };
        }
        // Unrelated actions get an edit that changes nothing, so the result can be passed to
        // change_settings without a check.
        default: return [](Lobby&) -> Update { return std::nullopt; };
    }
}

// Queues the update for the lobby the player is in now. Without one, the update is dropped.
void Navigation::send_update(LobbyUpdate update) {
    const auto* current = online->current_lobby();
    if (!current) return;
    // The id is copied before the online state is written, so the job owns it and does not rely on
    // the pointer above.
    std::string id = current->id;
    auto& session = online.write();
    session.notice.reset();
    session.send(online::Job{online::Job::EditLobby{online::LobbyEdit{online::LobbyEdit::UpdateSettings{
        std::move(id), std::make_unique<LobbyUpdate>(std::move(update))}}}});
}

void Navigation::change_settings(const Edit& edit) {
    // The edit dereferences the stored lobby, so this check has to come first.
    if (!online->current_lobby()) return;
    // The copy changes at once, before the job is sent. An edit that returns nothing ends here
    // without contacting the server.
    auto update = edit(*online.write().lobby);
    if (update) send_update(std::move(*update));
}

void Navigation::resize(bool set_width, std::int32_t width, bool set_height, std::int32_t height) {
    if (!online->current_lobby()) return;
    change_settings([&](Lobby& lobby) -> Update {
        auto& map = lobby.map;
        std::int32_t new_height = 0;
        // The first changed side decides that an update is needed, then all requested sides are
        // sent. On an 8 by 8 board, width 10 alone keeps height 8 and sends only the width. Width
        // 8 with height 10 takes the second branch and sends both. If no requested side differs,
        // nothing is sent, even on an automatic board.
        if (set_width && width != map.width) new_height = set_height ? height : map.height;
        else if (set_height && height != map.height) new_height = height;
        else return std::nullopt;
        LobbyUpdate update;
        // A board the server sizes itself ignores the sides unless the switch goes too.
        if (map.autoSize) update.autoSize = false;
        // Must follow the test above, which needs the old value.
        map.autoSize = false;
        if (set_width) map.width = width;
        map.height = new_height;
        if (set_width) update.width = width;
        if (set_height) update.height = height;
        return update;
    });
}

void Navigation::pick_map(zorv_rules::rules::MapChoice choice) {
    change_settings([&](Lobby& lobby) -> Update {
        const auto current = rw::parse_map_choice(lobby.map.id)
                                 .value_or(zorv_rules::rules::MapChoice::one(zorv_rules::rules::Map::EvergreenForest));
        // Parsed choices are compared, not the stored text, and an id that does not parse counts
        // as the forest.
        if (current == choice) return std::nullopt;
        lobby.map.id = std::string(rw::map_choice_name(choice));
        LobbyUpdate update;
        update.map = lobby.map.id;
        return update;
    });
}

void Navigation::pick_mode(zorv_rules::rules::ModeChoice choice) {
    change_settings([&](Lobby& lobby) -> Update {
        if (mode_choice(lobby) == choice) return std::nullopt;
        lobby.mode = std::string(rw::mode_choice_name(choice));
        // Under automatic scoring the copy's score follows the new mode right away, while a fixed
        // score is kept. Only the mode goes into the update.
        if (lobby.scoreToWinAuto) lobby.scoreToWin = default_score(choice, lobby);
        LobbyUpdate update;
        update.mode = lobby.mode;
        return update;
    });
}

void Navigation::save_settings(SettingsFileKind kind) {
    const auto* current = online->current_lobby();
    if (!current) return;
    std::string_view display;
    std::string text;
    if (kind == SettingsFileKind::Map) {
        const auto choice = rw::parse_map_choice(current->map.id);
        // The random case is tested before the value is read, because a random choice has none to
        // index with.
        display = !choice ? kMapNames[0] : choice->is_random() ? kMapNames[4]
                                                               : kMapNames[static_cast<std::size_t>(*choice->value)];
        text = net::wire::LobbyExt::map_settings_file(*current).serialize();
    } else {
        const auto choice = rw::parse_mode_choice(current->mode);
        display = !choice ? kModeNames[0] : choice->is_random() ? kModeNames[5]
                                                                : kModeNames[static_cast<std::size_t>(*choice->value)];
        text = net::wire::LobbyExt::mode_settings_file(*current).serialize();
    }
    std::string name = fmt::format("{} Settings.{}", title_case(display), "zorv.json");
    auto& page = lobby.write();
    // Stays set until receive_settings_file sees an outcome and clears it.
    page.file_busy = true;
    page.report.reset();
    text += '\n';
    // One file job runs at a time: with a request waiting or a task running, the new save is not
    // queued.
    if (!files->request && !files->task)
        files.write().request = files::Request{files::SaveContents{std::move(name), std::move(text)}, kind};
}

// Loads a settings file of either kind, going by the kind written in the file. The kind asked for
// only labels failure reports, while a successful load is labelled with the file's own kind.
void Navigation::load_settings(SettingsFileKind asked, const std::filesystem::path& path, std::string_view text) {
    const std::string name = file_name(path);
    const auto failed = [&](std::string_view reason) {
        lobby.write().report = files::Report{fmt::format("{} could not load: {}.", name, reason), report_kind(asked), true};
    };
    // The checks run from coarse to fine: JSON, kind, fields, then validation. Each failure
    // reports and returns before the lobby or the panel is touched, so a bad file leaves the
    // settings as they were.
    const auto document = sf::Document::parse(text);
    if (!document) return failed("it is not JSON");
    const auto kind = sf::kind_of(document->kind);
    if (!kind) return failed(kind.error());
    // Starts as an error only because the type needs some state; both branches below assign it
    // before it is read.
    std::expected<LobbyUpdate, std::string> update = std::unexpected(std::string());
    if (*kind == SettingsFileKind::Map) {
        const auto file = sf::MapSettingsFile::from_json_value(*document);
        if (!file) return failed(fmt::format("its settings do not read: {}", file.error()));
        const auto checked = file->validated();
        if (!checked) return failed(checked.error());
        update = net::wire::LobbyUpdateExt::applying_map_file(*checked);
    } else {
        const auto file = sf::ModeSettingsFile::from_json_value(*document);
        if (!file) return failed(fmt::format("its settings do not read: {}", file.error()));
        const auto checked = file->validated();
        if (!checked) return failed(checked.error());
        update = net::wire::LobbyUpdateExt::applying_mode_file(*checked);
    }
    if (!update) return failed(update.error());

    // Only the mode and the map are copied over here. The other settings from the file reach the
    // server through the update but are not written to the copy in this function.
    if (online->current_lobby()) {
        auto& copy = *online.write().lobby;
        if (update->mode) copy.mode = *update->mode;
        if (update->map) copy.map.id = *update->map;
    }
    auto& page = lobby.write();
    // Opens the panel that matches the file's contents, which may differ from the one the load was
    // started from.
    page.panel = *kind == SettingsFileKind::Map ? lobby::LobbyPanel::Map : lobby::LobbyPanel::Mode;
    page.report = files::Report{fmt::format("Loaded {}.", name), report_kind(*kind), false};
    // This comes last because the update is moved away, and the mode and map above are read from
    // it.
    send_update(std::move(*update));
}

// Polls the file task and acts once it has finished. Until then it returns early and the page
// stays busy.
void receive_settings_file(Navigation navigation) {
    if (!navigation.files->task) return;
    auto outcome = navigation.files->task->poll();
    if (!outcome) return;
    // The outcome is already in a local, so the task can be released first. That frees the slot
    // save_settings checks before it queues a request.
    navigation.files.write().task.reset();
    navigation.lobby.write().file_busy = false;
    // An outcome that matches none of these three branches just ends the busy state, with no
    // report.
    if (const auto* written = std::get_if<files::outcome::Written>(&outcome->value)) {
        navigation.lobby.write().report =
            files::Report{fmt::format("Saved {}.", file_name(written->path)), report_kind(written->kind), false};
    } else if (const auto* failed = std::get_if<files::outcome::Failed>(&outcome->value)) {
        navigation.lobby.write().report = files::Report{failed->text, report_kind(failed->kind), true};
    } else if (const auto* loaded = std::get_if<files::outcome::Loaded>(&outcome->value)) {
        // The lobby or its host may have changed while the file was being picked, so hosting is
        // checked now. If the player is not the host, the loaded text is dropped.
        const auto* current = navigation.online->current_lobby();
        if (current && current->hostProfileId == navigation.online->profile->id)
            navigation.load_settings(loaded->kind, loaded->path, loaded->text);
    }
}

}  // namespace zorv_game::screen::title
