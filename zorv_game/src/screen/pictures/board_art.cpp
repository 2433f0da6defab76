// The board's art outside start-up: obstacles, the falls and sources along the edges, and the
// two caches that make stream and plateau pictures when a board first shows them.

#include <algorithm>
#include <future>
#include <memory>
#include <utility>
#include <unordered_set>

#include "engine/check.hpp"
#include "engine/thread_name.hpp"
#include "zorv_art/bank.hpp"
#include "zorv_art/terrain.hpp"
#include "zorv_game/screen/pictures/animate.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"

namespace zorv_game::screen {

namespace ui = engine::ui;

// The result picks the slot in falls and sources and is also the value written into the stream
// mask. Ground and flag bases both give 0, so a caller that must tell them apart has to look at
// the variant itself.
std::uint8_t stream_kind(rules::Tile tile) {
    switch (tile.variant) {
        case rules::Tile::Water: return 1;
        case rules::Tile::Lava: return 2;
        case rules::Tile::Ice: return 3;
        case rules::Tile::Abyss: return 4;
        case rules::Tile::Ground:
        case rules::Tile::FlagBase: return 0;
    }
    return 0;
}

// Index 0 holds the whole pictures and index 1 the damaged ones. Kinds 0 to 2 are still pictures
// and return no frames; a crystal returns its first frame as the picture together with the full
// list.
Obstacle Sprites::obstacle(std::uint8_t kind, bool damaged) const {
    const std::size_t index = damaged ? 1 : 0;
    switch (kind) {
        case 0: return {ui::ImageNode{.image = boulders[index]}, std::nullopt};
        case 1: return {ui::ImageNode{.image = volcanic_rocks[index]}, std::nullopt};
        case 2: return {ui::ImageNode{.image = ice_blocks[index]}, std::nullopt};
        case 3: {
            const std::vector<ImageHandle>& frames = crystals[index];
            // The check has to come first, because front() on an empty vector is undefined.
            engine::ensure(!frames.empty(), "a crystal has frames");
            return {ui::ImageNode{.image = frames.front()}, std::pair{frames, 6.0f}};
        }
        default: engine::fail("an obstacle kind is 0 to 3");
    }
}

// Visits every cell but spawns only at the rim: falls on the bottom row and right column, sources
// on the left column and top row. A corner cell can pass two tests and get two flows.
void Sprites::spawn_falls(engine::ChildSpawner& spawner, std::uint8_t map, std::uint8_t width, std::uint8_t height,
                          std::span<const rules::Tile> tiles) const {
    engine::ensure(map < falls.size(), "a biome is 0 to 3");
    for (std::uint8_t y = 0; y < height; ++y)
        for (std::uint8_t x = 0; x < width; ++x) {
            // Tiles are stored row by row: with width 10, the cell x 4, y 3 is index 34. A list
            // shorter than the board reads as default tiles instead of running past the end.
            const std::size_t at = std::size_t{y} * width + x;
            const rules::Tile tile = at < tiles.size() ? tiles[at] : rules::Tile{};
            // A flag base shares slot 0 with ground, so without this skip it would get ground's
            // falls and sources.
            if (tile.variant == rules::Tile::FlagBase) continue;
            const std::uint8_t slot = stream_kind(tile);
            const auto cx = static_cast<std::int8_t>(x), cy = static_cast<std::int8_t>(y);
            // An empty entry means this biome has no such flow, and nothing is spawned.
            if (const auto& fall = falls[map][slot]) {
                if (y == height - 1) spawn_flow(spawner, (*fall)[1], cx, cy, FlowRect{-43, 0, 44, 90});
                if (x == width - 1) spawn_flow(spawner, (*fall)[0], cx, cy, FlowRect{-1, 0, 44, 90});
            }
            if (const auto& source = sources[map][slot]) {
                if (x == 0) spawn_flow(spawner, (*source)[1], cx, cy, FlowRect{-43, -68, 44, 68});
                if (y == 0) spawn_flow(spawner, (*source)[0], cx, cy, FlowRect{-1, -68, 44, 68});
            }
        }
}

StreamArt Streams::art(engine::Assets<engine::Image>& images, std::uint8_t map, std::uint8_t width, std::uint8_t height,
                       std::span<const rules::Tile> tiles) {
    std::vector<std::uint8_t> mask(std::size_t{width} * height, 0);
    // Cells beyond the end of tiles keep 0, the value for ground; tiles beyond the board are
    // ignored.
    for (std::size_t i = 0; i < mask.size() && i < tiles.size(); ++i) mask[i] = stream_kind(tiles[i]);
    const std::vector<zorv_art::stream::StreamTile> board =
        zorv_art::stream::stream_tiles(map, static_cast<std::int8_t>(width), static_cast<std::int8_t>(height), mask);
    // Trimming runs only once the cache has outgrown kKeep, and it spares what this board uses.
    // The cache can therefore grow past kKeep again before this call ends.
    if (frames.size() > kKeep) {
        const std::unordered_set<zorv_art::stream::StreamTile> keep(board.begin(), board.end());
        std::erase_if(frames, [&](const auto& entry) { return !keep.contains(entry.first); });
    }
    // The missing tiles' frames, made on every core (a large board's first showing), then
    // registered in tile order.
    std::vector<zorv_art::bank::Job<std::vector<zorv_art::Image>>> missing;
    // These pointers and the jobs' references point into board, which is const and lives until the
    // function returns.
    std::vector<const zorv_art::stream::StreamTile*> made;
    for (const zorv_art::stream::StreamTile& tile : board) {
        if (frames.contains(tile)) continue;  // a board's tiles differ at least in their cell
        made.push_back(&tile);
        missing.push_back({0, [&tile] { return tile.frames(); }});
    }
    std::vector<std::vector<zorv_art::Image>> pictures =
        zorv_art::bank::run<std::vector<zorv_art::Image>>(missing, zorv_art::bank::default_threads());
    for (std::size_t i = 0; i < made.size(); ++i) {
        // The loop appends, so it counts on the tile having had no entry before. pictures[i] must
        // belong to made[i], which needs run to return results in job order.
        std::vector<ImageHandle>& handles = frames[*made[i]];
        for (zorv_art::Image& frame : pictures[i]) handles.push_back(art::add_clamped(images, std::move(frame)));
    }
    auto cells = std::make_shared<std::vector<StreamCell>>();
    cells->reserve(board.size());
    for (const zorv_art::stream::StreamTile& tile : board) cells->push_back({{tile.column, tile.row}, frames.at(tile)});
    return cells;
}

// A picture is made the first time its map, a and b are asked for; later calls with the same three
// return the stored handle.
Plateau Plateaus::ground(engine::Assets<engine::Image>& store, std::uint8_t map, std::uint8_t a, std::uint8_t b) {
    auto [at, fresh] = images.try_emplace({map, a, b});
    if (fresh) {
        // Only a matching key uses up the picture begun by ground_ahead. Any other request draws
        // its own and leaves ahead in place. The exchange empties ahead because a future's get()
        // works only once; it waits if the drawing is still going on.
        const bool made_ahead = ahead && ahead->key == at->first;
        at->second = art::add_clamped(store, made_ahead ? std::exchange(ahead, std::nullopt)->image->get()
                                                        : zorv_art::plateau_image(static_cast<std::int8_t>(a),
                                                                                  static_cast<std::int8_t>(b), map));
    }
    return {at->second, a, b, map};
}

// Returns at once while the plateau is drawn on another thread. A std::future can only be moved,
// so a shared pointer holds it. Dropping the last owner waits for the drawing to end, as futures
// from std::async do.
Plateaus ground_ahead(std::uint8_t map, std::uint8_t a, std::uint8_t b) {
    auto image = std::async(std::launch::async, [=] {
        engine::thread::lower_priority(engine::thread::kAheadSteps);
        return zorv_art::plateau_image(static_cast<std::int8_t>(a), static_cast<std::int8_t>(b), map);
    });
    Plateaus plateaus;
    plateaus.ahead = Plateaus::Ahead{{map, a, b}, std::make_shared<std::future<zorv_art::Image>>(std::move(image))};
    return plateaus;
}

}  // namespace zorv_game::screen
