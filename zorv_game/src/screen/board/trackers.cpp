/*
 * Watches the match for changes and answers them with short effects on the board and with
 * messages. Each tracker builds a value, compares it with the one remembered from its previous
 * run, stores the new one and then acts on the differences; the first run and a new match fill the
 * memory silently. The spawned nodes carry a start time and a lifetime, which the animate
 * functions turn into a picture frame and expire uses to remove them. Most values come from the
 * staged combat state, so a change is noticed when the staging shows it.
 */
#include "zorv_game/screen/board/trackers.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/check.hpp"
#include "zorv_game/screen/pictures/geometry.hpp"
#include "zorv_game/screen/board/refresh.hpp"
#include "zorv_game/screen/combat/staged.hpp"
#include "zorv_game/screen/widgets/kit.hpp"

namespace zorv_game::screen {

namespace {

namespace ui = engine::ui;
using rules::Pos;

// Steps 2 to 4 of every tracker: true when the value changed within the same match; the
// memory then still holds the old value for the comparison.
template <class T>
bool changed(std::optional<Shown<T>>& memory, const T& value, MatchKey key) {
    // A first sight or a different match key replaces the memory and reports no change, so a match
    // that opens with burning units sets off no effects.
    if (!memory || memory->key != key) {
        memory = Shown<T>{value, key};
        return false;
    }
    // On a change the memory is left alone, so the caller must store the new value itself;
    // otherwise the same difference would be reported again on the next run.
    return memory->value != value;
}

// Positions run through the robots first and then the creatures, and unit_at_position undoes that
// numbering. With 3 robots, position 1 is robot 1 and position 4 is creature 1.
std::size_t units(const rules::Match& m) { return m.robots.size() + m.creatures.size(); }
rules::Unit unit_at_position(const rules::Match& m, std::size_t i) {
    return i < m.robots.size() ? rules::Unit::robot(i) : rules::Unit::creature(i - m.robots.size());
}
// Empty when the unit has no position. The index is not checked, so the unit must belong to this
// match.
std::optional<Pos> live_cell(const rules::Match& m, rules::Unit u) {
    return u.is_robot() ? m.robots[u.index].position : m.creatures[u.index].position;
}
bool standing(const rules::Match& m, rules::Unit u) { return live_cell(m, u) && m.hp(u) > 0; }

// The staged cell when there is one, else the live cell.
Pos shown_cell(const State& s, rules::Unit u) {
    if (const auto staged = combat::staged_target(s, u)) return staged->cell;
    // Dereferences without a check, so the unit needs a live cell whenever nothing is staged for
    // it; the trackers test standing first.
    return *live_cell(s.match, u);
}

std::optional<engine::Entity> only(const Layers& layers) { return layers.single(); }

}  // namespace

// Centres the node on the given point: a book of size 64 at (100, 80) gets its corner at (68, 48).
// The node plays its frames over the whole lifetime and is then removed by expire.
void spawn_flare(engine::Commands& commands, engine::Entity layer, float now, const combat::Flipbook& book, float px,
                 float py, float lifetime) {
    // The spawn below takes the first frame, which an empty list does not have.
    engine::ensure(!book.frames.empty(), "a flare's flipbook has frames");
    const float s = book.size;
    const auto flare = commands.spawn(placed_node(px - s / 2.0f, py - s / 2.0f, s, s), ui::ImageNode{.image = book.frames.front()},
                                      Flare{book.frames}, Expires{now, lifetime});
    commands.entity(layer).add_child(flare.id());
}

// Takes a board cell instead of a pixel position, and lift raises the picture above the cell's
// centre.
void spawn_sparkle(engine::Commands& commands, engine::Entity layer, float now, const combat::Flipbook& book, std::int8_t x,
                   std::int8_t y, float lift) {
    engine::ensure(!book.frames.empty(), "a sparkle's flipbook has frames");
    const float s = book.size;
    const ui::Vec2 c = cell_centre(x, y);
    // PickupSparkle holds no frames; animate_pickups takes them from the pickup book, so another
    // book passed here would lose its picture there. The 0.5 seconds match the fixed speed of that
    // animation.
    const auto sparkle = commands.spawn(placed_node(c.x - s / 2.0f, c.y - lift - s / 2.0f, s, s),
                                        ui::ImageNode{.image = book.frames.front()}, PickupSparkle{}, Expires{now, 0.5f});
    commands.entity(layer).add_child(sparkle.id());
}

// Rows stack downwards in steps of 52 pixels, so popups made in the same run do not overlap: row 0
// sits at 18 and row 2 at 122.
void spawn_score_popup(engine::Commands& commands, engine::Entity viewport, float now, const State& state, rules::Team squad,
                       std::size_t row, std::uint32_t score) {
    const ui::Color primary = squad_colour(state, squad).with_alpha(1.0f);
    // An absent or empty name falls back to the squad's number counted from one, so squad 0 reads
    // "SQUAD 1".
    const std::string name = squad < state.names.size() && !state.names[squad].empty()
                                 ? state.names[squad]
                                 : fmt::format("SQUAD {}", static_cast<unsigned>(squad) + 1);
    // The goal is optional: a score of 3 reads "3 / 5" with a goal of 5 and plain "3" without one.
    const auto& goal = state.match.settings.score_to_win;
    const std::string tally = goal ? fmt::format("{} / {}", score, *goal) : fmt::format("{}", score);

    ui::Node root;
    root.position = engine::layout::PositionType::Absolute;
    root.inset.top = engine::layout::px(18.0f + 52.0f * static_cast<float>(row));
    root.width = engine::layout::percent(100.0f);
    root.justify = engine::layout::Justify::Center;
    ui::Node panel;
    panel.padding = engine::layout::Sides::axes(engine::layout::px(22), engine::layout::px(8));
    panel.border = engine::layout::Sides::all(engine::layout::px(2));
    panel.align_items = engine::layout::Align::Center;
    panel.column_gap = engine::layout::px(14);
    const ui::BorderRadius radius = ui::BorderRadius::all(22.0f);
    auto made = commands.spawn(root, Expires{now, 2.4f});
    made.with_children([&](engine::ChildSpawner& r) {
        r.spawn(panel, ui::BackgroundColor{ui::Color::srgb(0.035f, 0.1f, 0.09f, 0.88f)}, ui::BorderColor::all(primary), radius)
            .with_children([&](engine::ChildSpawner& p) {
                p.spawn(ui::Node{}, ui::Text::plain(name + " SCORES", 27.0f, primary, DISPLAY_FONT));
                p.spawn(ui::Node{}, ui::Text::plain(tally, 21.0f, ui::Color::srgb(1.0f, 0.953f, 0.796f, 1.0f), MONO_FONT));
            });
    });
    commands.entity(viewport).add_child(made.id());
}

// Reports units that stop being frozen or paralyzed while still standing, with a flare and a
// HoldCleared message for each.
void track_holds(engine::Commands commands, engine::Res<State> state, engine::Res<engine::Time> time,
                 engine::Res<Sprites> sprites, Layers layers,
                 engine::Local<std::optional<Shown<std::vector<std::optional<rules::Debuff>>>>> shown,
                 engine::MessageWriter<HoldCleared> cleared) {
    const State& s = *state;
    const rules::Match& m = s.match;
    std::vector<std::optional<rules::Debuff>> value(units(m));
    for (std::size_t i = 0; i < value.size(); ++i) {
        const rules::Unit u = unit_at_position(m, i);
        const auto debuff = combat::staged_statuses(s, u).debuff;
        // Other debuffs are stored as empty, so a change between them is not seen as a change of
        // hold.
        if (standing(m, u) && (debuff == rules::Debuff::Frozen || debuff == rules::Debuff::Paralyzed)) value[i] = debuff;
    }
    if (!changed(*shown, value, match_key(s))) return;
    // The old value is taken and the new one stored before the layer is looked up, so a change
    // seen without a layer is dropped and does not play late.
    const auto old = std::move((*shown)->value);
    (*shown)->value = value;
    const auto layer = only(layers);
    if (!layer) return;
    const auto shattered = combat::shattered_at(s);
    // The number of units may differ between the two values, so positions that exist in just one
    // of them are left out.
    for (std::size_t i = 0; i < std::min(old.size(), value.size()); ++i) {
        // Passes on just those that went from held to free. A unit going from Frozen straight to
        // Paralyzed still has a hold and gets no flare.
        if (!old[i] || value[i]) continue;
        const rules::Unit u = unit_at_position(m, i);
        if (!standing(m, u)) continue;
        const rules::Piece piece = combat::strike::piece_of(u);
        // Pieces that the combat code lists as shattered get neither the thaw flare nor the
        // message.
        if (std::any_of(shattered.begin(), shattered.end(), [&](const auto& p) { return p.first == piece; })) continue;
        const ui::Vec2 c = cell_centre(shown_cell(s, u).x, shown_cell(s, u).y);
        const auto& book = *old[i] == rules::Debuff::Frozen ? sprites->effects.thaw : sprites->effects.discharge;
        spawn_flare(commands, *layer, time->elapsed_secs(), book, c.x, c.y - 5.0f, 0.5f);
        cleared.write(HoldCleared{*old[i]});
    }
}

// Follows burning in both directions: a fire that went out gives two flares and BurnCleared, a new
// one gives an ignite flare and BurnCaught.
void track_burns(engine::Commands commands, engine::Res<State> state, engine::Res<engine::Time> time,
                 engine::Res<Sprites> sprites, Layers layers, engine::Local<std::optional<Shown<std::vector<bool>>>> shown,
                 engine::MessageWriter<BurnCleared> cleared, engine::MessageWriter<BurnCaught> caught) {
    const State& s = *state;
    const rules::Match& m = s.match;
    std::vector<bool> value(units(m));
    for (std::size_t i = 0; i < value.size(); ++i) {
        const rules::Unit u = unit_at_position(m, i);
        value[i] = standing(m, u) && combat::staged_statuses(s, u).debuff == rules::Debuff::Burn;
    }
    if (!changed(*shown, value, match_key(s))) return;
    const auto old = std::move((*shown)->value);
    (*shown)->value = value;
    const auto layer = only(layers);
    if (!layer) return;
    // Cells on which the current volley lays fire. A unit that starts to burn on one of them gets
    // no ignite flare and no message from here.
    std::vector<Pos> fire;
    if (s.volley)
        for (const auto& strike : s.volley->strikes)
            if (strike && strike->laid && strike->laid->kind == rules::EffectKind::Fire)
                for (const auto& cell : strike->laid->tiles)
                    if (cell) fire.push_back(*cell);
    const float now = time->elapsed_secs();
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A unit past the end of the old list counts as not burning before, so one that joins the
        // match already on fire is handled as newly caught.
        const bool before = i < old.size() && old[i];
        if (before == value[i]) continue;
        const rules::Unit u = unit_at_position(m, i);
        // A burning unit that falls also turns to false in the value, and this keeps it from being
        // shown as doused.
        if (!standing(m, u)) continue;
        const Pos cell = shown_cell(s, u);
        const ui::Vec2 c = cell_centre(cell.x, cell.y);
        if (before) {
            spawn_flare(commands, *layer, now, sprites->effects.douse, c.x, c.y - 9.0f, 0.6f);
            spawn_flare(commands, *layer, now, sprites->effects.steam, c.x, c.y - 20.0f, 0.6f);
            cleared.write(BurnCleared{});
        } else if (std::find(fire.begin(), fire.end(), cell) == fire.end()) {
            spawn_flare(commands, *layer, now, sprites->effects.ignite, c.x, c.y, 0.45f);
            caught.write(BurnCaught{});
        }
    }
}

// Finds items that were on the board at the last look and are now gone, and reports each as picked
// up.
void track_pickups(engine::Commands commands, engine::Res<State> state, engine::Res<engine::Time> time,
                   engine::Res<Sprites> sprites, Layers layers, engine::Local<std::optional<Shown<std::vector<rules::Item>>>> shown,
                   engine::MessageWriter<ItemPickedUp> picked) {
    const State& s = *state;
    if (!changed(*shown, s.match.items, match_key(s))) return;
    const auto old = std::move((*shown)->value);
    (*shown)->value = s.match.items;
    const auto staged = combat::staged_items(s);
    const auto layer = only(layers);
    const float now = time->elapsed_secs();
    for (const rules::Item& item : old) {
        const auto in = [&](const std::vector<rules::Item>& list) { return std::find(list.begin(), list.end(), item) != list.end(); };
        // An item has to be missing from both the live and the staged list to count, so one that
        // is still staged stays silent here.
        if (in(s.match.items) || in(staged)) continue;
        // Written before the layer is tested, so the message goes out even when there is nowhere
        // to draw the sparkle.
        picked.write(ItemPickedUp{item.kind});
        if (!layer) continue;
        spawn_sparkle(commands, *layer, now, sprites->effects.pickup, item.pos.x, item.pos.y, 10.0f);
        if (item.kind.variant == rules::ItemKind::CarePackage) {
            const ui::Vec2 c = cell_centre(item.pos.x, item.pos.y);
            spawn_flare(commands, *layer, now, sprites->effects.repair, c.x, c.y - 10.0f, 0.8f);
        }
    }
}

void track_redeploys(engine::Commands commands, engine::Res<State> state, engine::Res<engine::Time> time,
                     engine::Res<Sprites> sprites, Layers layers,
                     engine::Local<std::optional<Shown<std::vector<std::size_t>>>> shown,
                     engine::MessageWriter<RobotRedeployed> redeployed) {
    const State& s = *state;
    std::vector<std::size_t> value;
    // Lists robots whose command slot asks for a redeploy. Empty slots are skipped, and the list
    // follows the order of the slots.
    for (const auto& slot : s.match.commands)
        if (slot && slot->redeploy) value.push_back(slot->robot);
    if (!changed(*shown, value, match_key(s))) return;
    const auto old = std::move((*shown)->value);
    (*shown)->value = value;
    const auto layer = only(layers);
    for (const std::size_t robot : value) {
        // Acts on robots that are new in the list; one that drops out of it changes the memory and
        // nothing else.
        if (std::find(old.begin(), old.end(), robot) != old.end()) continue;
        redeployed.write(RobotRedeployed{});
        // An index out of range throws here, while a robot without a position still sends its
        // message and just gets no sparkle.
        const auto& at = s.match.robots.at(robot).position;
        if (layer && at) spawn_sparkle(commands, *layer, time->elapsed_secs(), sprites->effects.pickup, at->x, at->y, 24.0f);
    }
}

void track_scores(engine::Commands commands, engine::Res<State> state, engine::Res<engine::Time> time,
                  engine::Query<engine::Entity, engine::With<BoardViewport>> viewports,
                  engine::Local<std::optional<Shown<std::array<std::uint32_t, 6>>>> shown,
                  engine::MessageWriter<FlagScored> scored) {
    const State& s = *state;
    // The memory has a fixed size of six, so squads beyond the sixth are not followed, and unused
    // entries stay 0 on both sides of the comparison.
    const std::size_t squads = std::min<std::size_t>(s.match.turns.size(), 6);
    std::array<std::uint32_t, 6> value{};
    for (std::size_t t = 0; t < squads; ++t) value[t] = combat::staged_score(s, static_cast<rules::Team>(t));
    if (!changed(*shown, value, match_key(s))) return;
    const auto old = (*shown)->value;
    (*shown)->value = value;
    const auto viewport = viewports.single();
    std::size_t row = 0;
    for (std::size_t t = 0; t < squads; ++t) {
        // A score that fell is stored without a popup, so a later rise is measured from the lower
        // value.
        if (value[t] <= old[t]) continue;
        // The message belongs to one mode, while the popup below appears for a raised score in any
        // mode.
        if (s.match.mode == rules::Mode::CaptureTheFlag) scored.write(FlagScored{});
        if (viewport) spawn_score_popup(commands, *viewport, time->elapsed_secs(), s, static_cast<rules::Team>(t), row, value[t]);
        ++row;
    }
}

// Spreads the frames evenly over the lifetime: with 8 frames and 0.6 seconds, 0.3 seconds give a
// share of 0.5 and frame 4.
void animate_flares(engine::Res<engine::Time> time, engine::Query<const Flare&, const Expires&, ui::ImageNode&> flares) {
    const float now = time->elapsed_secs();
    for (auto [flare, expires, image] : flares) {
        const std::size_t n = flare.frames.size();
        if (n == 0) continue;
        const float u = (now - expires.start) / expires.lifetime;
        const float at = std::floor(static_cast<float>(n) * u);
        // A time before the start shows frame 0, and a share of 1 or more holds the last frame
        // until expire removes the node.
        const std::size_t frame = std::min<std::size_t>(at > 0.0f ? static_cast<std::size_t>(at) : 0, n - 1);
        // Writes just when the frame differs, so the image is not touched on runs that would set
        // the same picture.
        if (image->image != flare.frames[frame]) image.write().image = flare.frames[frame];
    }
}

void animate_pickups(engine::Res<engine::Time> time, engine::Res<Sprites> sprites,
                     engine::Query<engine::With<PickupSparkle>, const Expires&, ui::ImageNode&> sparkles) {
    const auto& frames = sprites->effects.pickup.frames;
    const std::size_t n = frames.size();
    if (n == 0) return;
    const float now = time->elapsed_secs();
    for (auto [expires, image] : sparkles) {
        // Plays two full sets of frames per second, so 8 frames take the 0.5 seconds that
        // spawn_sparkle allows.
        const float at = std::floor(static_cast<float>(n) * 2.0f * (now - expires.start));
        const std::size_t frame = std::min<std::size_t>(at > 0.0f ? static_cast<std::size_t>(at) : 0, n - 1);
        if (image->image != frames[frame]) image.write().image = frames[frame];
    }
}

// Works on anything that carries Expires, the score popups included. A lifetime of 2.4 removes the
// node on the first run at least 2.4 seconds after its start.
void expire(engine::Res<engine::Time> time, engine::Commands commands, engine::Query<engine::Entity, const Expires&> nodes) {
    const float now = time->elapsed_secs();
    for (auto [entity, expires] : nodes)
        if (now - expires.start >= expires.lifetime) commands.entity(entity).despawn();
}

}  // namespace zorv_game::screen
