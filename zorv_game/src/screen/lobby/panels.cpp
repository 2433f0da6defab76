// The two settings tabs, the game-mode and map panels with their sections, the map buttons and
// the panel footer with its file buttons and report.

#include <fmt/format.h>

#include "zorv_game/net/wire.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"
#include "zorv_game/screen/lobby/parts.hpp"

namespace zorv_game::screen::lobby {

namespace ui = engine::ui;
namespace rules = zorv_rules::rules;
using engine::layout::Align;
using engine::layout::FlexDirection;
using engine::layout::percent;
using engine::layout::PositionType;
using engine::layout::px;
using engine::layout::Sides;
using hud::ButtonTone;
using net::wire::LobbyExt;

namespace {

constexpr ui::Color DIMMED{0.45f, 0.45f, 0.45f, 1.0f};
// The halves of these sizes, 53.5 and 47.5, are written out in map_button's crop rectangle, so a
// change here must be carried there too.
constexpr float PREVIEW_WIDTH = 107.0f, PREVIEW_HEIGHT = 95.0f;

ui::Node panel_layout() {
    ui::Node n;
    n.width = percent(100);
    n.direction = FlexDirection::Column;
    n.padding = Sides::all(px(16));
    n.row_gap = px(12);
    return n;
}

// Draws one tab of the settings row, with a gold border and an upward chevron while its panel is
// open. The whole tab is the button. Its action takes a SettingsFileKind, so the cast relies on
// LobbyPanel numbering the mode and map panels the same way.
void tab(engine::ChildSpawner& row, std::string_view label, const std::string& summary, LobbyPanel panel, bool open,
         const Sprites& sprites) {
    ui::Node n;
    n.grow = 1.0f;
    // A zero basis with equal grow splits the row evenly, whatever the length of the two
    // summaries.
    n.basis = px(0);
    n.padding = Sides::axes(px(14), px(8));
    n.column_gap = px(10);
    n.align_items = Align::Center;
    const hud::Panel p = hud::panel_with(n, open ? ui::BorderColor::all(GOLD_INK) : PANEL_BEVEL);
    row.spawn(p.node, p.fill, p.borders, p.radius, p.shadow, Button{},
              Action::ToggleLobbyPanel(static_cast<rules::SettingsFileKind>(panel)))
        .with_children([&](engine::ChildSpawner& t) {
            text(t, label, 11.0f, GOLD_INK);
            text(t, summary, 14.0f, CREAM_INK);
            icon(t, open ? sprites.icons.chevron_up : sprites.icons.chevron, 12.0f);
        });
}

}  // namespace

// Builds the tab text from name, score and respawns. A random_auto lobby hides scoreToWin even
// when it is set. Otherwise a score of 5 with respawns on reads "FIRST TO 5, RESPAWNS" after the
// mode name, and a score of 0 means there is no score to win.
std::string mode_summary(const api::Lobby& lobby, const Derived& d) {
    const std::string_view name = d.random_auto ? "RANDOM" : MODE_NAMES[d.mode];
    const std::string score = d.random_auto          ? "SCORE BY MODE"
                              : lobby.scoreToWin != 0 ? fmt::format("FIRST TO {}", lobby.scoreToWin)
                                                      : "NO SCORE TO WIN";
    return fmt::format("{}, {}{}", name, score, lobby.respawns ? ", RESPAWNS" : "");
}

std::string map_summary(const Derived& d) {
    return fmt::format("{}, {} BY {}", MAP_NAMES[d.map], d.columns, d.rows);
}

// Decides whether the map panel's reset button is greyed out. All five values have to match:
// automatic size, a creature setting of 2, all three creature flags on, the stream enabled and
// heavy terrain. Which map is picked is not compared. A new map setting with a default needs a
// test here, or the reset stays greyed out while that setting differs.
bool has_map_defaults(const api::Lobby& lobby) {
    const auto board = LobbyExt::board(lobby);
    return lobby.map.autoSize && lobby.creatures == 2 && board.creatures == std::array{true, true, true} &&
           board.stream == rules::StreamChoice::Enabled && board.terrain == rules::TerrainAmount::Heavy;
}

// Both summaries are drawn whichever panel is open, so the settings of a closed panel can still be
// read from its tab.
void settings_buttons(engine::ChildSpawner& parent, const View& view, const Lobby& lobby, const Sprites& sprites) {
    const Derived d = Derived::of(view);
    ui::Node row;
    row.width = percent(100);
    row.column_gap = px(12);
    parent.spawn(row).with_children([&](engine::ChildSpawner& r) {
        tab(r, "GAME MODE", mode_summary(view.lobby, d), LobbyPanel::Mode, lobby.panel == LobbyPanel::Mode, sprites);
        tab(r, "MAP", map_summary(d), LobbyPanel::Map, lobby.panel == LobbyPanel::Map, sprites);
    });
}

// The host gets one button per mode and other viewers a single read-only line; the sections and
// the footer below are added for both.
void mode_panel(engine::ChildSpawner& parent, const View& view, const Lobby& lobby, const Sprites& sprites) {
    const Derived d = Derived::of(view);
    card_panel(parent, panel_layout(), [&](engine::ChildSpawner& panel) {
        if (d.host) {
            ui::Node modes;
            modes.wrap = engine::layout::FlexWrap::Wrap;
            modes.row_gap = px(8);
            modes.column_gap = px(10);
            panel.spawn(modes).with_children([&](engine::ChildSpawner& m) {
                // RANDOM_MODE is both the last index of MODE_NAMES and a choice of its own, hence
                // the inclusive bound. It has to be caught before the cast, because it goes out as
                // ModeChoice::random() and not as a rules::Mode.
                for (std::uint8_t c = 0; c <= RANDOM_MODE; ++c) {
                    const auto choice = c == RANDOM_MODE ? rules::ModeChoice::random()
                                                         : rules::ModeChoice::one(static_cast<rules::Mode>(c));
                    hud::spawn_button(m, MODE_NAMES[c], std::nullopt, Action::PickGameMode(choice),
                                      c == d.mode ? ButtonTone::Primary : ButtonTone::Secondary, std::nullopt, 34.0f);
                }
            });
        } else {
            read_only(panel, "MODE", MODE_NAMES[d.mode]);
        }
        // After the base section, modes 1 to 3 reach their own section by casting the mode number
        // to Section, so those numbers must stay equal in both places. Any other mode number adds
        // no section.
        section(panel, lobby, Section::Base, sprites, view, d);
        // A mode's own section exists only for that fixed mode; its open state outlives the change.
        if (d.mode >= 1 && d.mode <= 3) section(panel, lobby, static_cast<Section>(d.mode), sprites, view, d);
        section(panel, lobby, Section::Bots, sprites, view, d);
        section(panel, lobby, Section::Timers, sprites, view, d);
        // The 0 marks the mode settings: it selects the file kind, the reset action and the
        // reports shown in this footer. The map panel passes 1.
        panel_footer(panel, view, lobby, 0, LobbyExt::has_mode_defaults(view.lobby));
    });
}

void map_panel(engine::ChildSpawner& parent, const View& view, const Lobby& lobby, const Sprites& sprites) {
    const Derived d = Derived::of(view);
    card_panel(parent, panel_layout(), [&](engine::ChildSpawner& panel) {
        ui::Node maps;
        maps.width = percent(100);
        maps.column_gap = px(10);
        panel.spawn(maps).with_children([&](engine::ChildSpawner& m) {
            for (std::uint8_t c = 0; c <= RANDOM_MAP; ++c) map_button(m, sprites, c, c == d.map, d.host);
        });
        section(panel, lobby, Section::Size, sprites, view, d);
        section(panel, lobby, Section::Features, sprites, view, d);
        section(panel, lobby, Section::Creatures, sprites, view, d);
        panel_footer(panel, view, lobby, 1, has_map_defaults(view.lobby));
    });
}

void map_button(engine::ChildSpawner& parent, const Sprites& sprites, std::uint8_t choice, bool selected,
                bool editable) {
    ui::Node n;
    n.grow = 1.0f;
    n.basis = px(0);
    n.direction = FlexDirection::Column;
    n.padding = Sides::all(px(6));
    n.border = Sides::all(px(2));
    n.row_gap = px(6);
    n.align_items = Align::Center;
    auto button = parent.spawn(n, ui::BackgroundColor{selected ? GOLD_INK.with_alpha(0.12f) : DARK_INK.with_alpha(0.35f)},
                               ui::BorderColor::all(selected ? GOLD_INK : SAGE_INK.with_alpha(0.3f)),
                               ui::BorderRadius::all(4.0f));
    // A tile without Button and Action is a plain picture, which is how viewers other than the
    // host see the choice without being able to change it.
    if (editable) {
        const auto pick = choice == RANDOM_MAP ? rules::MapChoice::random()
                                               : rules::MapChoice::one(static_cast<rules::Map>(choice));
        button.insert(Button{}, Action::PickMap(pick));
    }
    button.with_children([&](engine::ChildSpawner& b) {
        ui::Node frame;
        frame.width = percent(100);
        frame.aspect_ratio = PREVIEW_WIDTH / PREVIEW_HEIGHT;
        frame.justify = engine::layout::Justify::Center;
        frame.align_items = Align::Center;
        // The random choice has no entry in sprites.maps, so its index must not be used there. It
        // borrows the dimmed preview of map 0 as a backdrop, which the four quarters below then
        // cover.
        ui::ImageNode picture{sprites.maps[choice == RANDOM_MAP ? 0 : choice].preview};
        if (choice == RANDOM_MAP) picture.tint = DIMMED;
        b.spawn(frame, picture, ui::BorderRadius::all(3.0f)).with_children([&](engine::ChildSpawner& f) {
            if (choice != RANDOM_MAP) return;
            // Each quarter shows the same quarter of its own map.
            for (std::size_t i = 0; i < 4; ++i) {
                // Turns i into a column and a row of a two by two grid: i = 2 gives x = 0 and y =
                // 1, the lower left quarter, placed at left 0% and top 50%.
                const float x = static_cast<float>(i % 2), y = static_cast<float>(i / 2);
                ui::Node quarter;
                // Absolute placement keeps the quarters out of the frame's layout, so the question
                // mark is still centred as if it were alone.
                quarter.position = PositionType::Absolute;
                quarter.inset.left = percent(50.0f * x);
                quarter.inset.top = percent(50.0f * y);
                quarter.width = percent(50);
                quarter.height = percent(50);
                ui::ImageNode crop{sprites.maps[i].preview};
                crop.tint = DIMMED;
                // The rectangle is in preview pixels, while the quarter's place is in percent of
                // the frame. For i = 3 it runs from (53.5, 47.5) to (107, 95), the lower right
                // part of map 3.
                crop.source = ui::Rect{53.5f * x, 47.5f * y, 53.5f * (x + 1), 47.5f * (y + 1)};
                f.spawn(quarter, crop);
            }
            text(f, "?", 41.0f, GOLD_INK);
        });
        text(b, MAP_NAMES[choice], 12.0f, selected ? CREAM_INK : SAGE_INK);
    });
}

// Anyone who sees the footer may save the settings to a file, but resetting and loading change the
// lobby and are offered to the host alone. kind is 0 for the mode settings and 1 for the map
// settings.
void panel_footer(engine::ChildSpawner& parent, const View& view, const Lobby& lobby, std::uint8_t kind,
                  bool at_defaults) {
    // This return also drops the report line at the end, not just the buttons.
    if (!view.footer) return;
    const auto file_kind = static_cast<rules::SettingsFileKind>(kind);
    ui::Node row;
    row.width = percent(100);
    row.margin.top = px(4);
    row.column_gap = px(10);
    row.align_items = Align::Center;
    parent.spawn(row).with_children([&](engine::ChildSpawner& r) {
        if (view.host()) {
            if (at_defaults) {
                hud::disabled_button(r, "RESET DEFAULTS", 30.0f);
            } else {
                hud::spawn_button(r, "RESET DEFAULTS", std::nullopt, kind == 0 ? Action::ModeDefaults() : Action::MapDefaults(),
                                  ButtonTone::Secondary, std::nullopt, 30.0f);
            }
        }
        spacer(r);
        // While file_busy is set, disabled buttons keep the same places and labels, so the row
        // does not shift and no second file action can be started from it.
        if (lobby.file_busy) {
            hud::disabled_button(r, "SAVE SETTINGS", 30.0f);
            if (view.host()) hud::disabled_button(r, "LOAD SETTINGS", 30.0f);
        } else {
            hud::spawn_button(r, "SAVE SETTINGS", std::nullopt, Action::SaveSettings(file_kind), ButtonTone::Secondary,
                              std::nullopt, 30.0f);
            if (view.host())
                hud::spawn_button(r, "LOAD SETTINGS", std::nullopt, Action::LoadSettings(file_kind),
                                  ButtonTone::Secondary, std::nullopt, 30.0f);
        }
    });
    // The report carries the kind it belongs to, so the result of a mode file does not show up
    // under the map panel.
    if (lobby.report && lobby.report->kind == kind)
        text(parent, lobby.report->text, 11.0f, lobby.report->failed ? SALMON : SAGE_INK);
}

}  // namespace zorv_game::screen::lobby
