// The collapsible sections of the lobby's settings panels and their nine bodies. Controls for
// the host, read-only rows for everyone else; every control only carries an Action.

#include <fmt/format.h>

#include "zorv_game/screen/hud/pickers.hpp"
#include "zorv_game/net/wire.hpp"
#include "zorv_game/screen/board/figures.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"
#include "zorv_game/screen/lobby/parts.hpp"
#include "zorv_game/screen/core/names.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::lobby {

namespace ui = engine::ui;
namespace rules = zorv_rules::rules;
using engine::layout::Align;
using engine::layout::FlexDirection;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;
using net::wire::LobbyExt;
using slider::Slider;

namespace {

// Indexed by the byte value of Section in section(), so the order here has to follow the enum. A
// new section needs its title at the matching position.
constexpr std::string_view SECTION_TITLES[] = {
    "BASE SETTINGS", "CAPTURE THE FLAG SETTINGS", "AREA CAPTURE SETTINGS", "TOWER DEFENSE SETTINGS", "BOT SETTINGS",
    "TIMERS",        "SIZE",                      "FEATURES",              "CREATURES",
};

// By map choice, RANDOM last.
constexpr std::string_view STREAM_TEXTS[] = {
    "The river that crosses the board.",        "The lava stream that crosses the board.",
    "The frozen river that crosses the board.", "The rift that crosses the board.",
    "The drawn map's stream that crosses the board.",
};
// Indexed by Derived::map like the stream texts. features_body puts each entry into "The {}
// scattered over the board.", so it has to read as a lower-case noun phrase without an article.
constexpr std::string_view TERRAIN_WORDS[] = {"boulders", "volcanic rocks", "ice blocks", "void crystals",
                                              "drawn map's terrain"};

std::string on_off(bool on) { return on ? "ON" : "OFF"; }

// Makes one stop for each whole number from low to high, both ends included. Values outside that
// run, such as 0 or -1, are added afterwards by the caller through with(). An empty format leaves
// the one the Slider starts with. The action is a plain function pointer, so a lambda passed here
// cannot capture.
Slider range(std::string label, std::int32_t low, std::int32_t high, std::int32_t current,
             Action (*action)(std::int32_t), std::function<std::string(std::int32_t)> format = {}) {
    Slider s;
    s.label = std::move(label);
    for (std::int32_t v = low; v <= high; ++v) s.stops.push_back(v);
    s.value = current;
    s.action = action;
    if (format) s.format = std::move(format);
    return s;
}

// The one case in which score_slider and round_slider may both offer 0 at the same time. Mode 0 is
// also what Derived::of falls back to when the lobby's mode cannot be parsed.
bool short_match(const api::Lobby& lobby, const Derived& d) { return d.mode == 0 && !lobby.respawns; }

void base_body(engine::ChildSpawner& body, const api::Lobby& lobby, const Derived& d) {
    if (d.host) {
        score_slider(lobby, d).spawn(body);
        hud::checkbox(body, "RESPAWNS ENABLED", lobby.respawns, Action::ToggleRespawns());
        // The round count is shown only while respawns are on, for the host here and for the other
        // players below, so both views list the same settings.
        if (lobby.respawns)
            range("ROUNDS UNTIL RESPAWN", 1, 5, lobby.respawnRounds, &Action::SetRespawnRounds).spawn(body);
        round_slider(lobby, d).spawn(body);
        return;
    }
    // With a random mode and an automatic score there is no single number to show, so the text
    // replaces the value. Otherwise the number is shown, with ", AUTO" after it when it was not
    // set by hand.
    read_only(body, "SCORE TO WIN",
              d.random_auto ? "AUTO, BY MODE"
                            : fmt::format("{}{}", Slider::limit(lobby.scoreToWin), lobby.scoreToWinAuto ? ", AUTO" : ""));
    read_only(body, "RESPAWNS", on_off(lobby.respawns));
    if (lobby.respawns) read_only(body, "ROUNDS UNTIL RESPAWN", std::to_string(lobby.respawnRounds));
    read_only(body, "ROUND LIMIT", Slider::limit(lobby.roundLimit));
}

// The host's branch returns early, so a setting added to one half needs its counterpart in the
// other, under the same condition.
void flag_body(engine::ChildSpawner& body, const api::Lobby& lobby, const Derived& d) {
    if (d.host) {
        hud::checkbox(body, "STEP ON OWN FLAG TO RESET IT", lobby.stepResetsFlag, Action::ToggleStepResetsFlag());
        hud::checkbox(body, "FLAGS RESET WITH TIME", lobby.flagsResetWithTime, Action::ToggleFlagsResetWithTime());
        if (lobby.flagsResetWithTime)
            range("ROUNDS UNTIL FLAG RESET", 1, 5, lobby.flagResetRounds, &Action::SetFlagResetRounds).spawn(body);
        hud::checkbox(body, "FLAG MUST BE AT HOME TO SCORE", lobby.flagHomeToScore, Action::ToggleFlagHomeToScore());
        return;
    }
    read_only(body, "STEP ON OWN FLAG TO RESET IT", on_off(lobby.stepResetsFlag));
    read_only(body, "FLAGS RESET WITH TIME", on_off(lobby.flagsResetWithTime));
    if (lobby.flagsResetWithTime) read_only(body, "ROUNDS UNTIL FLAG RESET", std::to_string(lobby.flagResetRounds));
    read_only(body, "FLAG MUST BE AT HOME TO SCORE", on_off(lobby.flagHomeToScore));
}

void area_body(engine::ChildSpawner& body, const api::Lobby& lobby, const Derived& d) {
    // An empty areaSize means the size is automatic. Derived::of has then already put the default
    // for the squad count into d.area, so the slider still has a number to stand on and the note
    // tells the two cases apart.
    const bool automatic = !lobby.areaSize.has_value();
    if (d.host) {
        std::move(range("AREA SIZE", 2, 6, d.area, &Action::SetArea, Slider::square))
            .with_note(automatic ? std::optional<std::string_view>("AUTO") : std::nullopt)
            .spawn(body);
        hud::checkbox(body, "AREA TO CAPTURE MOVES WITH TIME", lobby.areaMoves, Action::ToggleAreaMoves());
        if (lobby.areaMoves)
            range("ROUNDS UNTIL AREA MOVES", 1, 5, lobby.areaMoveRounds, &Action::SetAreaMoveRounds).spawn(body);
        return;
    }
    // The first argument is used twice: an automatic area of 3 reads "3 BY 3, AUTO".
    read_only(body, "AREA SIZE", fmt::format("{0} BY {0}{1}", d.area, automatic ? ", AUTO" : ""));
    read_only(body, "AREA MOVES WITH TIME", on_off(lobby.areaMoves));
    if (lobby.areaMoves) read_only(body, "ROUNDS UNTIL AREA MOVES", std::to_string(lobby.areaMoveRounds));
}

void tower_body(engine::ChildSpawner& body, const api::Lobby& lobby, const Derived& d) {
    if (d.host) {
        range("TOWER HEALTH", 1, 20, lobby.towerHealth, &Action::SetTowerHealth).spawn(body);
        hud::checkbox(body, "SQUADS ELIMINATED WHEN THEIR TOWER FALLS", lobby.towerEliminates,
                      Action::ToggleTowerEliminates());
        return;
    }
    read_only(body, "TOWER HEALTH", std::to_string(lobby.towerHealth));
    read_only(body, "SQUADS ELIMINATED WHEN THEIR TOWER FALLS", on_off(lobby.towerEliminates));
}

void timers_body(engine::ChildSpawner& body, const api::Lobby& lobby, const Derived& d) {
    // Both views are built from the same three sliders. Players who are not the host get just the
    // label and the value, so names and numbers cannot drift apart between the two.
    for (const Slider& s : timer_sliders(lobby)) {
        if (d.host) {
            // Spawns from a copy, because s is a const reference to an element of the array being
            // walked.
            Slider(s).spawn(body);
        } else {
            read_only(body, s.label, Slider::seconds(s.value));
        }
    }
}

void size_body(engine::ChildSpawner& body, const Derived& d) {
    // The caption stands above both views, so everyone can see whether the size follows the player
    // count or was set by hand.
    text(body, d.size_caption, 12.0f, SAGE_INK);
    if (d.host) {
        range("COLUMNS", 6, 18, d.columns, &Action::SetColumns).spawn(body);
        range("ROWS", 6, 18, d.rows, &Action::SetRows).spawn(body);
        return;
    }
    read_only(body, "SIZE", fmt::format("{} BY {}", d.columns, d.rows));
}

void features_body(engine::ChildSpawner& body, const Derived& d) {
    // Pairs three labels with the actions for 0, 1 and 2. For anyone but the host the action is
    // left empty, which keeps the choices visible without giving them anything to carry out.
    const auto options = [&](std::array<std::string_view, 3> labels, Action (*action)(std::uint8_t)) {
        std::vector<hud::PickerOption> out;
        for (std::uint8_t i = 0; i < 3; ++i)
            out.push_back({std::string(labels[i]), d.host ? std::optional(action(i)) : std::nullopt});
        return out;
    };
    // The position of a label is cast straight to StreamChoice, and d.stream is that same enum as
    // a number, so the labels must stay in enum order. The text lookup needs d.map within the five
    // entries, with RANDOM_MAP as the last.
    hud::picker(body, "STREAM", STREAM_TEXTS[d.map],
                options({"ENABLED", "DISABLED", "RANDOM"},
                        [](std::uint8_t i) { return Action::PickStream(static_cast<rules::StreamChoice>(i)); }),
                d.stream);
    // The same rule holds here: the label order must match TerrainAmount, both for the cast in the
    // action and for d.terrain, which marks the current choice.
    hud::picker(body, "TERRAIN", fmt::format("The {} scattered over the board.", TERRAIN_WORDS[d.map]),
                options({"NONE", "LIGHT", "HEAVY"},
                        [](std::uint8_t i) { return Action::PickTerrain(static_cast<rules::TerrainAmount>(i)); }),
                d.terrain);
}

void creatures_body(engine::ChildSpawner& body, const api::Lobby& lobby, const Sprites& sprites, const Derived& d) {
    if (d.host) {
        range("CREATURES", 0, 4, lobby.creatures, &Action::SetCreatures).spawn(body);
    } else {
        read_only(body, "CREATURES", std::to_string(lobby.creatures));
    }
    // A random map has no creature list to look up yet, so a sentence stands in for the toggles.
    // The return also keeps RANDOM_MAP away from the cast to rules::Map below.
    if (d.map == RANDOM_MAP) {
        text(body, "From every creature kind of the map drawn.", 12.0f, SAGE_INK);
        return;
    }
    const auto kinds = zorv_rules::wire::map_creatures(static_cast<rules::Map>(d.map));
    // Worked out once here and handed to all three toggles, as it depends on the seats and not on
    // the creature kind.
    const ui::Color tint = creature_tint(lobby);
    ui::Node row;
    row.column_gap = px(10);
    row.wrap = engine::layout::FlexWrap::Wrap;
    body.spawn(row).with_children([&](engine::ChildSpawner& r) {
        // The switches in d.creatures are stored by position, not by kind: entry i belongs to the
        // i-th creature of the current map's list.
        for (std::size_t i = 0; i < 3; ++i) creature_toggle(r, sprites, kinds[i], d.creatures[i], d.host, tint);
    });
}

}  // namespace

// Works out in one place the values that the section bodies and slider builders share, so they
// agree on defaults and fallbacks. The order matters: squads comes before the area and the
// caption, and mode before random_auto.
Derived Derived::of(const View& view) {
    const api::Lobby& lobby = view.lobby;
    Derived d;
    d.host = view.host();
    const auto mode = zorv_rules::wire::parse_mode_choice(lobby.mode);
    // Three outcomes: text that does not parse counts as mode 0, a parsed choice without a value
    // is RANDOM_MODE, and anything else is the enum's number. The map below is resolved in the
    // same way.
    d.mode = !mode ? 0 : mode->value ? static_cast<std::uint8_t>(*mode->value) : RANDOM_MODE;
    const auto map = zorv_rules::wire::parse_map_choice(lobby.map.id);
    d.map = !map ? 0 : map->value ? static_cast<std::uint8_t>(*map->value) : RANDOM_MAP;
    // Counts at least two squads, so a host waiting alone sees the area default and the caption of
    // a two-player match.
    d.squads = std::max<std::size_t>(lobby.seats.size(), 2);
    d.area = lobby.areaSize ? *lobby.areaSize : rules::Settings::default_area(d.squads);
    d.random_auto = d.mode == RANDOM_MODE && lobby.scoreToWinAuto;
    // True only for a zero set by hand. An automatic score counts as a target even if the stored
    // number is 0, and round_slider relies on that.
    d.no_score_target = !lobby.scoreToWinAuto && lobby.scoreToWin == 0;
    std::tie(d.columns, d.rows) = LobbyExt::board_size(lobby);
    const auto board = LobbyExt::board(lobby);
    d.creatures = board.creatures;
    d.stream = static_cast<std::uint8_t>(board.stream);
    d.terrain = static_cast<std::uint8_t>(board.terrain);
    // Uses the raised squad count, so a lobby with one seat and automatic size reads "SIZED FOR 2
    // PLAYERS".
    d.size_caption = lobby.map.autoSize ? fmt::format("SIZED FOR {} PLAYERS", d.squads) : "SET BY HAND";
    return d;
}

// The value -1 is the extra stop that score_slider adds for a random mode. It needs its own words,
// and every other value goes through the usual limit text.
std::string score_by_mode(std::int32_t value) {
    if (value == -1) return "AUTO, BY MODE";
    return Slider::limit(value);
}

// Starts on -1 when both the mode is random and the score automatic. The branch for RANDOM_MODE
// below adds that stop, so the current value is among those on offer.
Slider score_slider(const api::Lobby& lobby, const Derived& d) {
    Slider s = range("SCORE TO WIN", 1, 40, d.random_auto ? -1 : lobby.scoreToWin, &Action::SetScore);
    // A match with neither a score nor a round limit is offered only when it is short.
    if (short_match(lobby, d) || lobby.roundLimit != 0) s = std::move(s).with(0);
    if (d.mode == RANDOM_MODE) {
        s = std::move(s).with(-1);
        s.format = score_by_mode;
    } else {
        // With a fixed mode an automatic score has a real number, so it is displayed as such and
        // marked by a note instead of by a stop of its own.
        s.format = Slider::limit;
        s = std::move(s).with_note(lobby.scoreToWinAuto ? std::optional<std::string_view>("AUTO") : std::nullopt);
    }
    return s;
}

// The counterpart of the rule in score_slider. With respawns on, a host who sets the score to 0
// needs a round limit first, and afterwards no_score_target is true, so 0 is not added here. The
// host must pick a score again before the round limit can go to 0.
Slider round_slider(const api::Lobby& lobby, const Derived& d) {
    Slider s = range("ROUND LIMIT", 5, 30, lobby.roundLimit, &Action::SetRounds, Slider::limit);
    if (short_match(lobby, d) || !d.no_score_target) s = std::move(s).with(0);
    return s;
}

// The ranges begin at 2, 10 and 5, so 0 has to be added as a separate stop: the ready timer can be
// 0 or 2, but not 1. timers_body uses the result for the host and the other players alike.
std::array<Slider, 3> timer_sliders(const api::Lobby& lobby) {
    return {
        std::move(range("END-OF-TURN READY TIMER", 2, 30, lobby.actWaitSeconds, &Action::SetActWait, Slider::seconds))
            .with(0),
        std::move(range("UPGRADE TIMER", 10, 300, lobby.upgradeWaitSeconds, &Action::SetUpgradeWait, Slider::seconds))
            .coarser_from(30, 5)
            .with(0),
        std::move(range("TIMER PER ACTION", 5, 120, lobby.turnSeconds, &Action::SetTurnSeconds, Slider::seconds))
            .coarser_from(30, 5)
            .with(0),
    };
}

// Collects both colours of each seat that has a pair, converts them to Oklab and asks for the
// colour farthest from them all, so creatures stand apart from the squads. The result has channels
// from 0 to 255 and is scaled to 0 to 1, so 51 becomes 0.2.
ui::Color creature_tint(const api::Lobby& lobby) {
    std::vector<zorv_rules::palette::Oklab> taken;
    for (const api::Seat& seat : lobby.seats) {
        const auto pair = seat_colours(seat);
        if (!pair) continue;
        for (const auto& c : {pair->primary, pair->secondary}) taken.push_back(zorv_rules::palette::oklab(c.rgb[0], c.rgb[1], c.rgb[2]));
    }
    const auto rgb = zorv_rules::palette::farthest(std::move(taken));
    return {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f};
}

void creature_toggle(engine::ChildSpawner& parent, const Sprites& sprites, rules::CreatureKind kind, bool enabled,
                     bool editable, ui::Color tint) {
    ui::Node n;
    n.padding = Sides::axes(px(8), px(6));
    n.border = Sides::all(px(1));
    n.column_gap = px(8);
    n.align_items = Align::Center;
    auto box = parent.spawn(n, ui::BackgroundColor{DARK_INK.with_alpha(0.3f)},
                            ui::BorderColor::all(enabled ? READY_GREEN.with_alpha(0.6f) : SAGE_INK.with_alpha(0.25f)),
                            ui::BorderRadius::all(3.0f));
    // Only an editable box becomes a button with an action. Everyone else gets the same picture
    // with nothing to press.
    if (editable) box.insert(Button{}, Action::ToggleCreatureKind(kind));
    box.with_children([&](engine::ChildSpawner& inside) {
        ui::Node check;
        check.width = px(18);
        check.height = px(18);
        // Stops the layout from squeezing the check square when the row is short of space.
        check.shrink = 0.0f;
        check.border = Sides::all(px(2));
        check.justify = engine::layout::Justify::Center;
        check.align_items = Align::Center;
        inside
            .spawn(check, ui::BackgroundColor{enabled ? READY_GREEN : DARK_INK.with_alpha(0.5f)},
                   ui::BorderColor::all(enabled ? READY_GREEN : SAGE_INK.with_alpha(0.6f)), ui::BorderRadius::all(3.0f))
            .with_children([&](engine::ChildSpawner& c) {
                // The square is spawned either way and only the X depends on the state, so
                // switching a creature does not shift the rest of the box.
                if (enabled) text(c, "X", 13.0f, DARK_INK);
            });
        creature_portrait(inside, sprites, kind, tint,
                          enabled ? ui::Color{1, 1, 1, 1} : ui::Color{0.55f, 0.55f, 0.55f, 0.6f}, 36.0f);
        text(inside, name(kind), 13.0f, enabled ? CREAM_INK : SAGE_INK);
    });
}

// Spawns a frame holding the header and, when open, the body, and returns the frame's entity.
// Whether it is open comes from the lobby's own list of sections, while the contents come from the
// view and the derived values.
engine::Entity section(engine::ChildSpawner& parent, const Lobby& lobby, Section id, const Sprites& sprites,
                       const View& view, const Derived& derived) {
    const auto byte = static_cast<std::uint8_t>(id);
    const bool open = section_open(lobby.sections, byte);
    ui::Node frame;
    frame.width = percent(100);
    frame.direction = FlexDirection::Column;
    frame.row_gap = px(12);
    auto made = parent.spawn(frame);
    made.with_children([&](engine::ChildSpawner& s) {
        ui::Node header;
        header.width = percent(100);
        header.padding = Sides::axes(px(8), px(6));
        header.border.bottom = px(1);
        header.column_gap = px(10);
        header.align_items = Align::Center;
        // The whole header is the button, and it is not tied to the host: folding a section
        // changes what is displayed, not the match settings.
        s.spawn(header, ui::BackgroundColor{DARK_INK.with_alpha(0.3f)}, ui::BorderColor::all(GOLD_INK.with_alpha(0.35f)),
                ui::BorderRadius::all(3.0f), Button{}, Action::ToggleSection(id))
            .with_children([&](engine::ChildSpawner& h) {
                text(h, SECTION_TITLES[byte], 12.0f, GOLD_INK);
                spacer(h);
                icon(h, open ? sprites.icons.chevron_up : sprites.icons.chevron, 12.0f);
            });
        // A closed section ends after its header. Its controls are not spawned at all, rather than
        // being hidden.
        if (!open) return;
        ui::Node body;
        body.width = percent(100);
        body.direction = FlexDirection::Column;
        body.padding = Sides::axes(px(4), px(0));
        body.row_gap = px(12);
        s.spawn(body).with_children([&](engine::ChildSpawner& b) {
            const api::Lobby& record = view.lobby;
            // There is no default case, so a compiler can warn when a new Section has no body
            // here.
            switch (id) {
                case Section::Base: base_body(b, record, derived); break;
                case Section::CaptureTheFlag: flag_body(b, record, derived); break;
                case Section::AreaCapture: area_body(b, record, derived); break;
                case Section::TowerDefense: tower_body(b, record, derived); break;
                case Section::Bots: bot_settings(b, view, sprites); break;
                case Section::Timers: timers_body(b, record, derived); break;
                case Section::Size: size_body(b, derived); break;
                case Section::Features: features_body(b, derived); break;
                case Section::Creatures: creatures_body(b, record, sprites, derived); break;
            }
        });
    });
    return made.id();
}

}  // namespace zorv_game::screen::lobby
