/*
 * Lays out the match screen once and afterwards refills only the panels whose data changed.
 * spawn_screen creates the lasting nodes and tags them with marker components, leaving most of
 * them empty. refresh_panels then takes a UiSnapshot of the state, lets plan_rebuilds compare it
 * with the previous one, and for each flag that is set clears the matching panels and builds their
 * children again. The memory between runs is the LastRebuild local, which holds the last snapshot
 * and dock room. A value that a panel draws must therefore be covered by its flag in
 * plan_rebuilds, or the panel goes stale.
 */
#include "zorv_game/screen/hud/frame.hpp"

#include <cmath>

#include <fmt/format.h>

#include "zorv_game/screen/board/field.hpp"
#include "zorv_game/screen/pictures/geometry.hpp"
#include "zorv_game/screen/board/pointer.hpp"
#include "zorv_game/screen/board/viewport.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/hud/banner.hpp"
#include "zorv_game/screen/hud/menu.hpp"
#include "zorv_game/screen/hud/queue.hpp"
#include "zorv_game/screen/hud/squads.hpp"
#include "zorv_game/screen/core/link_slot.hpp"
#include "zorv_game/screen/pictures/void_sky.hpp"
#include "zorv_game/screen/tutorial/coach.hpp"
#include "zorv_game/screen/hud/upgrades.hpp"
#include "screen/hud/nodes.hpp"

namespace zorv_game::screen::hud {
namespace ui = engine::ui;
using engine::layout::Align;
using engine::layout::Justify;
using engine::layout::percent;
using engine::layout::PositionType;
using engine::layout::px;
using engine::layout::Sides;
using rules::Phase;

namespace {

using nodes::column;
using nodes::clip;

ui::Node full_width_column() {
    ui::Node n = column(0.0f);
    n.width = percent(100);
    return n;
}

ui::Node absolute_fill() {
    ui::Node n;
    n.position = PositionType::Absolute;
    n.width = percent(100);
    n.height = percent(100);
    return n;
}

// Returning the entity's commands lets a caller insert a marker or add children to the same node
// that carries the panel's look.
engine::EntityCommands spawn_panel(engine::ChildSpawner& parent, const ui::Node& layout, ui::BorderColor borders) {
    const Panel p = panel_with(layout, borders);
    return parent.spawn(p.node, p.fill, p.borders, p.radius, p.shadow);
}

// The nodes made here are empty; refresh_panels fills them later. Each roster node carries its
// squad index and a level worked out from the number of squads, so every roster on a screen uses
// the same size.
void left_column(engine::ChildSpawner& root, std::size_t squads) {
    ui::Node n = column(10.0f);
    n.width = px(256);
    clip(n);
    root.spawn(n).with_children([&](engine::ChildSpawner& left) {
        left.spawn(full_width_column(), MatchPanel{});
        const std::uint8_t level = roster_level(squads);
        for (std::size_t i = 0; i < squads; ++i)
            left.spawn(full_width_column(), RosterPanel{level, static_cast<std::uint8_t>(i)});
    });
}

// The layers are spawned from back to front: ground tiles, the sky on the void map, the vignette,
// the board, the corner panels and last the overlay. Keep new layers in their proper place in this
// sequence.
void viewport_children(engine::ChildSpawner& viewport, const Sprites& sprites, const Plateau& ground, bool labels) {
    // Numbers above 3 fall back to entry 3, which keeps the index within the range used here and
    // also makes them void maps: a map of 7 is drawn as 3.
    const std::uint8_t map = std::min<std::uint8_t>(ground.map, 3);
    const bool void_map = map == 3;
    viewport.spawn(absolute_fill(), ui::ImageNode{.image = sprites.maps[map].lowland, .mode = ui::ImageMode::Tiled, .tile_scale = 2.0f});
    if (void_map)
        viewport.spawn(absolute_fill(), title::VoidSky{}).with_children([&](engine::ChildSpawner& sky) {
            title::spawn_void_sky(sky, sprites, title::MATCH_MOTES);
        });
    viewport.spawn(absolute_fill(), ui::ImageNode{void_map ? sprites.void_vignette : sprites.vignette});
    const rules::Size size{static_cast<std::int8_t>(ground.a), static_cast<std::int8_t>(ground.b)};
    const ui::Vec2 field = field_size(size);
    ui::Node board;
    board.position = PositionType::Absolute;
    // The board has the field's own size in pixels rather than a share of the viewport, so it may
    // be larger or smaller than the area that shows it.
    board.width = px(field.x);
    board.height = px(field.y);
    viewport.spawn(board, Battlefield{}, ui::UiTransform{}).with_children([&](engine::ChildSpawner& inside) {
        board_field(inside, ground.image, sprites, BoardShape{size, map}, FieldVariant::MatchScreen, labels);
    });
    board_corners(viewport);
    ui::Node overlay = absolute_fill();
    overlay.padding = Sides::all(px(12));
    viewport.spawn(overlay, BoardOverlay{});
}

void centre_column(engine::ChildSpawner& root, const Sprites& sprites, const Plateau& ground, bool labels) {
    ui::Node n = column(10.0f);
    // Zero minimum and basis with a grow of 1 make this column take exactly the width that the
    // fixed left column leaves, however wide its contents are.
    n.min_width = px(0);
    n.basis = px(0);
    n.grow = 1.0f;
    root.spawn(n).with_children([&](engine::ChildSpawner& centre) {
        ui::Node order = column(8.0f);
        order.width = percent(100);
        order.height = px(116);
        order.padding = Sides::axes(px(12), px(8));
        order.justify = Justify::Center;
        spawn_panel(centre, order, PANEL_BEVEL).insert(OrderPanel{});

        ui::Node frame;
        frame.width = percent(100);
        // The strip above and the controls below have fixed heights, so this frame absorbs the
        // difference. In a window 900 px high, the root's padding leaves 872, and taking off 116,
        // 166 and two gaps of 10 gives the board 570. The zero minimum lets it become smaller than
        // its contents.
        frame.min_height = px(0);
        frame.basis = px(0);
        frame.grow = 1.0f;
        clip(frame);
        spawn_panel(centre, frame, PANEL_BEVEL).with_children([&](engine::ChildSpawner& inside) {
            ui::Node viewport;
            viewport.width = percent(100);
            viewport.height = percent(100);
            clip(viewport);
            inside.spawn(viewport, BoardViewport{}).with_children([&](engine::ChildSpawner& board) {
                viewport_children(board, sprites, ground, labels);
            });
        });

        ui::Node controls;
        controls.width = percent(100);
        controls.height = px(166);
        controls.padding = Sides::all(px(10));
        controls.column_gap = px(14);
        controls.align_items = Align::Center;
        spawn_panel(centre, controls, PANEL_BEVEL).insert(ControlsPanel{});
    });
}

// Callers give the sides as left, right, top, bottom, and auto_val leaves a side unpinned.
ui::Node absolute_at(Sides inset) {
    ui::Node n;
    n.position = PositionType::Absolute;
    n.inset = inset;
    return n;
}

// ---- Rebuild contents -------------------------------------------------------------------

void rebuild(engine::Commands& commands, engine::Entity panel, auto&& build) {
    // The panel entity itself survives with its marker, so the next refresh finds it again. The
    // old children must go first, or each rebuild would add a second copy beside them.
    auto node = commands.entity(panel);
    node.despawn_descendants();
    node.with_children(build);
}

struct RosterSizes {
    float padding, gap, title, score;
};
// Indexed by roster level, from the roomiest to the tightest.
constexpr RosterSizes ROSTER_SIZES[] = {{10, 6, 18, 22}, {8, 5, 14, 16}, {6, 5, 13, 15}};

void roster(engine::ChildSpawner& panel, RosterPanel at, const State& state, const Sprites& sprites) {
    const rules::Match& match = state.match;
    // A level beyond the table uses the last, smallest row.
    const RosterSizes& sizes = ROSTER_SIZES[std::min<std::size_t>(at.level, 2)];
    SquadListArgs args;
    args.robots = panel_rows(match, at.squad);
    args.level = at.level;
    args.colour = squad_colour(state, at.squad);
    // A squad is highlighted only while squads take turns, in Deploy and Command. In other phases
    // every roster gets the plain border, whatever active_team returns.
    args.turn = (match.phase == Phase::Deploy || match.phase == Phase::Command) && match.active_team() == at.squad;
    args.squad = at.squad;
    args.title_size = sizes.title;
    args.summary = roster_summary(match, args.robots);
    args.score_size = sizes.score;
    ui::Node box = column(sizes.gap);
    box.width = percent(100);
    box.padding = Sides::all(px(sizes.padding));
    spawn_panel(panel, box, args.turn ? ui::BorderColor::all(args.colour) : PANEL_BEVEL)
        .with_children([&](engine::ChildSpawner& inside) { squad_list(inside, args, state, sprites); });
}

void banner(engine::ChildSpawner& panel, const State& state) {
    ui::Node box = column(8.0f);
    box.padding = Sides::all(px(8));
    box.align_items = Align::Start;
    // overlay takes its title and colour from the same function, so the banner and the end panel
    // agree on the result.
    const BannerFace face = banner_face(state);
    spawn_panel(panel, box, PANEL_BEVEL).with_children([&](engine::ChildSpawner& inside) {
        turn_banner(inside, face.tab, face.colour, face.title, face.subtitle, state.match, state);
    });
}

void overlay(engine::ChildSpawner& panel, const State& state, const Sprites& sprites) {
    // The end panel waits until the last volley, repair and round end have been cleared from the
    // state. Until then the panel stays empty. Those three fields are part of staging in
    // plan_rebuilds, so clearing them triggers the rebuild that brings the panel up.
    if (state.match.phase != Phase::Finished || state.volley || state.repair || state.round_end) return;
    ui::Node veil = absolute_at({px(0), engine::layout::auto_val, px(0), engine::layout::auto_val});
    veil.width = percent(100);
    veil.height = percent(100);
    veil.justify = Justify::Center;
    veil.align_items = Align::Center;
    const BannerFace face = banner_face(state);
    panel.spawn(veil, ui::BackgroundColor{DARK_INK.with_alpha(0.45f)}).with_children([&](engine::ChildSpawner& inside) {
        end_panel(inside, face.title, face.colour, state.match, state, sprites);
    });
}

void bar(engine::ChildSpawner& panel, const rules::Match& match) {
    ui::Node box;
    box.width = percent(100);
    box.height = px(58);
    box.padding = Sides::axes(px(10), px(6));
    box.column_gap = px(12);
    box.align_items = Align::Center;
    spawn_panel(panel, box, PANEL_BEVEL).with_children([&](engine::ChildSpawner& inside) { match_bar(inside, match); });
}

void menu(engine::ChildSpawner& panel, const State& state, const audio::Mixer& mixer) {
    // rebuild has already removed the old children, so returning here is what closes the menu.
    if (!state.menu_open) return;
    ui::Node box = column(10.0f);
    box.width = px(256);
    box.padding = Sides::all(px(10));
    // Offline, both flags are false.
    const bool lobby = state.online && state.online->lobby_match;
    const bool matchmaking = state.online && state.online->matchmaking;
    spawn_panel(panel, box, PANEL_BEVEL).with_children([&](engine::ChildSpawner& inside) {
        match_menu(inside, state, lobby, matchmaking, mixer);
    });
}

}  // namespace

// One pass counts every figure, and the phase then decides which are shown. In Command, take one
// standing bot that is unused, one standing bot already used and one off the board that may return
// now: ready is 2, standing is 2 and redeployable is 1, so the text reads 2 OF 3 READY.
std::string roster_summary(const rules::Match& match, std::span<const std::size_t> robots) {
    std::size_t off = 0, standing = 0, ready = 0, redeployable = 0;
    for (const std::size_t i : robots) {
        const rules::Bot& bot = match.robots[i];
        const bool on_board = bot.position.has_value();
        const bool alive = on_board && bot.hp > 0;
        const bool back_now = match.respawn_in(i) == 0u;
        off += on_board ? 0 : 1;
        standing += alive ? 1 : 0;
        redeployable += back_now ? 1 : 0;
        // A bot with no entry in the used list counts as not used yet.
        const bool used = i < match.used.size() && match.used[i];
        // The conditional binds more loosely than the or, so the whole test yields a single 1 or 0
        // and a bot is never counted twice.
        ready += (alive && !used) || back_now ? 1 : 0;
    }
    switch (match.phase) {
    case Phase::Deploy:
        return fmt::format("{} TO DEPLOY", off);
    case Phase::Command:
        return fmt::format("{} OF {} READY", ready, standing + redeployable);
    default:
        return fmt::format("{} OF 3 STANDING", standing);
    }
}

engine::Entity spawn_screen(engine::Commands& commands, const Sprites& sprites, const Plateau& ground, std::size_t squads,
                            bool labels) {
    ui::Node n;
    n.width = percent(100);
    n.height = percent(100);
    n.padding = Sides::all(px(14));
    n.column_gap = px(12);
    // refresh_panels watches for a newly added ScreenRoot, so this marker is what gets a new
    // screen's empty panels filled.
    auto root = commands.spawn(n, title::ScreenRoot{}, ui::BackgroundColor{SCREEN_FILL});
    root.with_children([&](engine::ChildSpawner& inside) {
        left_column(inside, squads);
        centre_column(inside, sprites, ground, labels);
        // The layer covers the centre column and leaves the rosters visible: 14 of padding, 256 of
        // left column and 12 of gap make 282. Change one of those and this number must follow.
        inside.spawn(absolute_at({px(282), px(14), px(14), px(14)}), UpgradeLayer{}, ui::GlobalZIndex{5});
        tutorial::coach_layer(inside);
        // The menu opens just under the match bar: 14 of padding plus the bar's 58 is 72, and 78
        // leaves 6 px between them. Its z index of 10 keeps it above the upgrade layer at 5.
        inside.spawn(absolute_at({px(14), engine::layout::auto_val, px(78), engine::layout::auto_val}), MenuPanel{},
                     ui::GlobalZIndex{10});
    });
    return root.id();
}

void board_corners(engine::ChildSpawner& viewport) {
    using engine::layout::auto_val;
    viewport.spawn(absolute_at({px(10), auto_val, px(10), auto_val}), TurnPanel{}, OverBoard{});
    viewport.spawn(absolute_at({auto_val, px(10), px(10), auto_val}), online::LinkSlot{}, OverBoard{});
}

// Each limit belongs to the larger room: 899 is Narrow, 900 is Regular and 1320 is Wide. A width
// under 1, such as 0, counts as Regular rather than Narrow.
dock::DockRoom dock_room(float w) {
    if (w < 1.0f) return dock::DockRoom::Regular;
    if (w < 900.0f) return dock::DockRoom::Narrow;
    if (w < 1320.0f) return dock::DockRoom::Regular;
    return dock::DockRoom::Wide;  // and NaN, which fails every comparison
}

Rebuilds plan_rebuilds(const std::optional<UiSnapshot>& old, const UiSnapshot& now, bool width_changed,
                       bool mixer_changed, std::optional<dock::DockRoom> old_room, dock::DockRoom room) {
    // With no earlier snapshot, or with one from another match, every comparison below counts as a
    // difference and all the panels are rebuilt.
    const bool fresh = !old || old->match_number != now.match_number;
    // The test of fresh must come first: it stops the dereference of old when there is none.
    const auto differs = [&](auto field) { return fresh || (*old).*field != now.*field; };
    const bool match = differs(&UiSnapshot::board);
    // These are the events played out on the board. The banner flag also drives the overlay, which
    // depends on them to know when it may appear.
    const bool staging =
        match || differs(&UiSnapshot::volley) || differs(&UiSnapshot::repair_event) || differs(&UiSnapshot::round_end);
    const bool focus = differs(&UiSnapshot::selected) || differs(&UiSnapshot::inspection) || differs(&UiSnapshot::deploy_kind);
    const bool moments = differs(&UiSnapshot::moments);
    const bool any = fresh || *old != now;
    const bool coins = differs(&UiSnapshot::online_value);
    // The rosters and the upgrade layer read the busy state too (the turn word, the undo offer),
    // and an online reply can clear it in a frame where the match does not change.
    const bool busy = differs(&UiSnapshot::online_busy);
    const bool upgrade_view = differs(&UiSnapshot::upgrades_shown) || differs(&UiSnapshot::upgrade_seat) ||
                              differs(&UiSnapshot::upgrade_robot) || differs(&UiSnapshot::upgrade_mark);
    // This reads old directly instead of through differs, so it needs its own fresh check in
    // front.
    const bool phase = fresh || old->board.phase != now.board.phase;
    // A width change alone rebuilds the order strip, but the dock only when it crosses into
    // another room: going from 1000 to 1100 leaves the dock alone, while 1300 to 1330 rebuilds it.
    // The dock otherwise follows any snapshot difference, since its contents draw on so much of
    // the state. An empty old_room differs from every room, which covers the first run.
    return Rebuilds{
        .order = staging || width_changed,
        .banner = staging || coins,
        .rosters = match || moments || focus || busy,
        .dock = any || old_room != room,
        .upgrades = match || upgrade_view || differs(&UiSnapshot::online_ready) || busy,
        .menu = differs(&UiSnapshot::menu_open) || differs(&UiSnapshot::surrender_shown) || phase || mixer_changed,
    };
}

void refresh_panels(engine::Commands commands, engine::Res<State> state, engine::Res<audio::Mixer> mixer,
                    engine::Res<Sprites> sprites, HudPanels panels,
                    engine::Query<engine::Entity, engine::Added<title::ScreenRoot>> added, engine::Local<LastRebuild> last) {
    // A new screen starts with empty panels. If the old snapshot were kept and the state had not
    // changed, they would stay empty.
    if (!added.empty()) last->snapshot.reset();
    const bool width_changed = panels.width.is_changed();
    // The snapshot check keeps the first run from stopping here, even when no resource reports a
    // change.
    if (!state.is_changed() && !mixer.is_changed() && !width_changed && last->snapshot) return;

    UiSnapshot now = UiSnapshot::from_state(*state);
    const float width = panels.width->value;
    const dock::DockRoom room = dock_room(width);
    const Rebuilds plan = plan_rebuilds(last->snapshot, now, width_changed, mixer.is_changed(), last->room, room);
    const State& s = *state;
    const Sprites& art = *sprites;

    if (plan.order) {
        const auto next = s.match.next_order();
        for (const engine::Entity panel : panels.order)
            rebuild(commands, panel, [&](engine::ChildSpawner& strip) {
                // Deployment has a single queue; the other phases show commands and actions as two
                // rows.
                if (s.match.phase == Phase::Deploy) {
                    queue_row(strip, s, art, Section::Deploy, width, next);
                } else {
                    queue_row(strip, s, art, Section::Commands, width, next);
                    queue_row(strip, s, art, Section::Actions, width, next);
                }
            });
    }
    // One flag refreshes three kinds of panel: the match bar, the turn banner and the overlay with
    // the end panel.
    if (plan.banner) {
        for (const engine::Entity panel : panels.match)
            rebuild(commands, panel, [&](engine::ChildSpawner& p) { bar(p, s.match); });
        for (const engine::Entity panel : panels.turn)
            rebuild(commands, panel, [&](engine::ChildSpawner& p) { banner(p, s); });
        for (const engine::Entity panel : panels.overlay)
            rebuild(commands, panel, [&](engine::ChildSpawner& p) { overlay(p, s, art); });
    }
    if (plan.rosters)
        for (const auto [panel, at] : panels.rosters)
            rebuild(commands, panel, [&](engine::ChildSpawner& p) { roster(p, at, s, art); });
    if (plan.dock) {
        for (const engine::Entity panel : panels.controls)
            rebuild(commands, panel, [&](engine::ChildSpawner& p) { dock::dock(p, s, art, room); });
        // Saving the room only here is enough, because a changed room always sets plan.dock.
        last->room = room;
    }
    if (plan.upgrades)
        for (const engine::Entity panel : panels.upgrades)
            rebuild(commands, panel, [&](engine::ChildSpawner& p) { upgrades::upgrade_screen(p, s, art); });
    if (plan.menu)
        for (const engine::Entity panel : panels.menu)
            rebuild(commands, panel, [&](engine::ChildSpawner& p) { menu(p, s, *mixer); });
    // The snapshot is replaced even when no flag was set, so the next run compares with the latest
    // state. It has to come last, since the move leaves now unfit for further use.
    last->snapshot = std::move(now);
}

}  // namespace zorv_game::screen::hud
