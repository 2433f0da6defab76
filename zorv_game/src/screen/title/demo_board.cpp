/*
 * Decides what stands on the title stage and rebuilds it when that changes. staged_for yields
 * either the number of a running demonstration match or a fixed Scene, and refresh_diorama
 * compares this with what it staged last before it despawns and respawns the stage's children. A
 * match number leads to demo_board, which spawns the demonstration field, and a Scene leads to
 * diorama, which draws the scene's own tiles and figures. Both spawn the board hidden, and
 * fit_diorama later places, scales and shows it. start_local_match advances the demonstration
 * itself through demo::follow.
 */
#include "zorv_game/screen/title/demo_board.hpp"

#include "zorv_game/screen/title/diorama_board.hpp"
#include "zorv_game/screen/board/field.hpp"
#include "zorv_game/screen/match/demo_setup.hpp"
#include "zorv_game/screen/title/diorama.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen::title {

namespace ui = engine::ui;
using engine::layout::px;

namespace {

ui::Node board_node(std::int8_t columns, std::int8_t rows) {
    // The sum is formed as int, so two std::int8_t sizes cannot overflow it. diorama_fit divides
    // by the same diorama_size, so the node must keep exactly this size for the scale to be right.
    const ui::Vec2 size = diorama_size(static_cast<std::uint32_t>(columns + rows));
    ui::Node node;
    node.width = px(size.x);
    node.height = px(size.y);
    return node;
}

Scene profile_scene(std::uint8_t map, const account::Form& form) {
    Scene scene = Scene::standoff(map);
    // All three units belong to squad 0, because the scene gets a single scheme built from the
    // form. A unit of another squad would make diorama_field fail.
    scene.units = {{0, 3, 2, 0}, {1, 2, 4, 0}, {2, 5, 4, 0}};
    // The remainder keeps the form's colour numbers inside the eight entries used: 9 picks entry
    // 1.
    scene.schemes = {ColorScheme{zorv_rules::palette::PRIMARY[form.primary % 8], zorv_rules::palette::SECONDARY[form.secondary % 8]}};
    return scene;
}

// Tiles compare by kind, and by squad only on a flag base.
bool same_tiles(const std::vector<std::array<std::uint8_t, 2>>& x, const std::vector<std::array<std::uint8_t, 2>>& y) {
    constexpr auto base = static_cast<std::uint8_t>(rules::Tile::Variant::FlagBase);
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i][0] != y[i][0] || (x[i][0] == base && x[i][1] != y[i][1])) return false;
    return true;
}

}  // namespace

// Scenes are equal when they would draw the same board. A difference in the squad of a tile that
// is not a flag base does not count, because base_owner reads the squad for flag bases alone. A
// new Scene field that affects the drawing has to be added here too.
bool operator==(const Scene& a, const Scene& b) {
    return same_tiles(a.tiles, b.tiles) && a.terrain == b.terrain && a.creatures == b.creatures && a.units == b.units &&
           a.schemes == b.schemes && a.area == b.area && a.columns == b.columns && a.rows == b.rows && a.map == b.map;
}

Scene Scene::standoff(std::uint8_t map) {
    // The fresh match serves only as a source of size, tiles and terrain. The map comes from the
    // argument, and the units are a fixed line-up of three per squad.
    const rules::Match match = rules::Match::make();
    Scene scene;
    scene.columns = match.size.width;
    scene.rows = match.size.height;
    scene.map = static_cast<rules::Map>(map);
    for (const rules::Tile& t : match.tiles) scene.tiles.push_back({static_cast<std::uint8_t>(t.variant), t.team});
    for (const rules::Terrain& t : match.terrain) scene.terrain.push_back(t.pos);
    scene.units = {{0, 2, 3, 0}, {1, 0, 3, 0}, {3, 3, 6, 0}, {4, 5, 4, 1}, {1, 4, 1, 1}, {2, 7, 2, 1}};
    // Two schemes cover squads 0 and 1, the only ones in the line-up above.
    scene.schemes = default_schemes(2);
    return scene;
}

engine::Entity diorama(engine::ChildSpawner& stage, BoardArt& art, const Plateau& plateau, const Scene& scene,
                       const StreamArt& streams) {
    // The creature colour comes first here, but DioramaArt below takes the area colour before it;
    // mind the order when editing either.
    const auto [creature, area] = neutral_colors(scene.schemes);
    auto board = stage.spawn(board_node(scene.columns, scene.rows),
                             Diorama{static_cast<std::uint8_t>(scene.columns), static_cast<std::uint8_t>(scene.rows)},
                             ui::UiTransform{}, ui::Visibility::Hidden);
    board.with_children([&](engine::ChildSpawner& field) {
        diorama_field(field, *art.sprites, scene, DioramaArt{plateau.image, streams, area, creature});
    });
    return board.id();
}

engine::Entity demo_board(engine::ChildSpawner& stage, BoardArt& art, const Plateau& plateau) {
    const auto columns = static_cast<std::int8_t>(plateau.a), rows = static_cast<std::int8_t>(plateau.b);
    auto board = stage.spawn(board_node(columns, rows), Diorama{plateau.a, plateau.b}, ui::UiTransform{},
                             ui::Visibility::Hidden);
    board.with_children([&](engine::ChildSpawner& field) {
        board_field(field, plateau.image, *art.sprites, BoardShape{{columns, rows}, plateau.map},
                    FieldVariant::Demonstration, false);
    });
    return board.id();
}

// The cases are tried in order: running demonstration, profile page, lobby preview, then the
// standoff on the last map played. The lobby page without a current lobby also ends at the
// standoff.
Staged staged_for(Screen page, const demo::Demo& demo, const State& state, const online::Online& online,
                  const account::Form& form, lobby::PreviewCache& previews) {
    const bool home = page == Screen::Title || page == Screen::SignIn || page == Screen::JoinLobby ||
                      page == Screen::Settings;
    // Only the match number is returned, not the match. Moves within the demonstration therefore
    // do not count as a change of staging, while a new match with a new number does.
    if (demo.switched_on && home && demo.match_number && *demo.match_number == state.number) return {state.number};
    const auto title_map = static_cast<std::uint8_t>(online.last_map);
    if (page == Screen::CompleteProfile) return {profile_scene(title_map, form)};
    if (page == Screen::Lobby)
        if (const auto* current = online.current_lobby()) return {previews.get(*current, online.last_map)};
    return {Scene::standoff(title_map)};
}

void refresh_diorama(engine::Commands commands, engine::Res<Screen> page, engine::Res<State> state,
                     engine::Res<demo::Demo> demo, engine::Res<online::Online> online, engine::Res<account::Form> form,
                     BoardArt art, engine::Query<engine::Entity, engine::With<DioramaStage>> stages,
                     engine::Query<engine::Entity, engine::Added<DioramaStage>> new_stages,
                     engine::Local<std::optional<Staged>> last, engine::Local<lobby::PreviewCache> previews) {
    const auto stage = stages.single();
    // Without a single stage nothing is built and the remembered staging stays as it was.
    if (!stage) return;
    Staged now = staged_for(*page, *demo, *state, *online, *form, *previews);
    // A newly added stage has to be filled even if the staging equals the remembered one. Without
    // the first test, a title screen that was closed and reopened on the same scene would stay
    // empty.
    if (!new_stages.contains(*stage) && *last == now) return;
    auto node = commands.entity(*stage);
    // Clears the previous board first; otherwise the old and new boards would stand on the stage
    // together.
    node.despawn_descendants();
    node.with_children([&](engine::ChildSpawner& spawner) {
        if (std::holds_alternative<std::uint32_t>(now.value)) {
            // The demonstration reads map and size from the live match, since the staged value
            // carries just its number.
            const rules::Match& match = state->match;
            const Plateau plateau = art.ground(static_cast<std::uint8_t>(match.map),
                                               static_cast<std::uint8_t>(match.size.width),
                                               static_cast<std::uint8_t>(match.size.height));
            demo_board(spawner, art, plateau);
            return;
        }
        const Scene& scene = std::get<Scene>(now.value);
        const auto map = static_cast<std::uint8_t>(scene.map);
        const auto w = static_cast<std::uint8_t>(scene.columns), h = static_cast<std::uint8_t>(scene.rows);
        const Plateau plateau = art.ground(map, w, h);
        // Scenes store tiles as pairs of kind and squad, and the stream art wants rules::Tile, so
        // they are converted back here.
        std::vector<rules::Tile> tiles;
        for (const auto& t : scene.tiles) tiles.push_back({static_cast<rules::Tile::Variant>(t[0]), t[1]});
        const StreamArt streams = art.streams.write().art(art.images.write(), map, w, h, tiles);
        diorama(spawner, art, plateau, scene, streams);
    });
    *last = std::move(now);
}

}  // namespace zorv_game::screen::title

namespace zorv_game::screen {

void start_local_match(engine::Res<engine::Time> time, engine::ResMut<demo::Demo> demo,
                       engine::Res<title::Screen> page, engine::ResMut<State> state,
                       engine::ResMut<digitize::SceneFrames> frames, engine::Res<online::Online> online) {
    // Both values are taken before demo::follow, which receives the state for writing and may
    // replace the match. The frame is flipped only if the demonstration was on screen beforehand
    // and the number changed, so a first start does not trigger the effect. An empty match_number
    // compares unequal to any number.
    const bool shown = demo->match_number == state->number;
    const std::uint32_t before = state->number;
    // The signed-in player's robots, in hangar order; signed out the session holds no hangar.
    std::vector<std::string> hangar;
    if (online->hangar)
        for (const zorv_server_api::Bot& bot : online->hangar->bots) hangar.push_back(bot.definitionId);
    demo::follow(demo.write(), state.write(), *page, time->delta_secs(), hangar, trailer::demo_setup());
    // A restarted demonstration digitizes in: the scene moves to the other frame.
    if (shown && state->number != before) frames.write().current ^= 1;
}

}  // namespace zorv_game::screen
