#pragma once
// Board trackers: small memories of the shown match that notice a hold ending, a burn starting
// or stopping, an item leaving the board, a robot coming back and a score rising, raise one
// game message per event and spawn a short-lived flare, sparkle or score pop-up; and the
// systems that play and remove those nodes.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/commands.hpp"
#include "engine/messages.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/time.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/board/field.hpp"
#include "zorv_game/screen/board/viewport.hpp"
#include "zorv_game/screen/core/messages.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/board/area.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen {

// Tells a new or replaced match from a change within one match.

// A tracker's memory: the value last seen and the match it was seen in.
template <class T>
struct Shown {
    T value{};
    MatchKey key{};
};

struct Expires {
    float start = 0.0f;     // application clock seconds
    float lifetime = 0.0f;  // seconds
    friend bool operator==(Expires, Expires) = default;
};
struct Flare {
    std::vector<ImageHandle> frames;
    friend bool operator==(const Flare&, const Flare&) = default;
};
struct PickupSparkle {
    friend bool operator==(PickupSparkle, PickupSparkle) = default;
};

// A one-shot flipbook centred on (px, py) of the layer, over its lifetime.
void spawn_flare(engine::Commands& commands, engine::Entity layer, float now, const combat::Flipbook& book, float px,
                 float py, float lifetime);
// A pickup sparkle `lift` px above the centre of cell (x, y), for 0.5 s.
void spawn_sparkle(engine::Commands& commands, engine::Entity layer, float now, const combat::Flipbook& book, std::int8_t x,
                   std::int8_t y, float lift);
// The pop-up of a squad's new score in row k under the viewport, for 2.4 s.
void spawn_score_popup(engine::Commands& commands, engine::Entity viewport, float now, const State& state,
                       rules::Team squad, std::size_t row, std::uint32_t score);

using Layers = engine::Query<engine::Entity, engine::With<PickupLayer>>;

void track_holds(engine::Commands commands, engine::Res<State> state, engine::Res<engine::Time> time,
                 engine::Res<Sprites> sprites, Layers layers,
                 engine::Local<std::optional<Shown<std::vector<std::optional<rules::Debuff>>>>> shown,
                 engine::MessageWriter<HoldCleared> cleared);
void track_burns(engine::Commands commands, engine::Res<State> state, engine::Res<engine::Time> time,
                 engine::Res<Sprites> sprites, Layers layers, engine::Local<std::optional<Shown<std::vector<bool>>>> shown,
                 engine::MessageWriter<BurnCleared> cleared, engine::MessageWriter<BurnCaught> caught);
void track_pickups(engine::Commands commands, engine::Res<State> state, engine::Res<engine::Time> time,
                   engine::Res<Sprites> sprites, Layers layers, engine::Local<std::optional<Shown<std::vector<rules::Item>>>> shown,
                   engine::MessageWriter<ItemPickedUp> picked);
void track_redeploys(engine::Commands commands, engine::Res<State> state, engine::Res<engine::Time> time,
                     engine::Res<Sprites> sprites, Layers layers,
                     engine::Local<std::optional<Shown<std::vector<std::size_t>>>> shown,
                     engine::MessageWriter<RobotRedeployed> redeployed);
void track_scores(engine::Commands commands, engine::Res<State> state, engine::Res<engine::Time> time,
                  engine::Query<engine::Entity, engine::With<BoardViewport>> viewports,
                  engine::Local<std::optional<Shown<std::array<std::uint32_t, 6>>>> shown,
                  engine::MessageWriter<FlagScored> scored);

void animate_flares(engine::Res<engine::Time> time, engine::Query<const Flare&, const Expires&, engine::ui::ImageNode&> flares);
void animate_pickups(engine::Res<engine::Time> time, engine::Res<Sprites> sprites,
                     engine::Query<engine::With<PickupSparkle>, const Expires&, engine::ui::ImageNode&> sparkles);
void expire(engine::Res<engine::Time> time, engine::Commands commands, engine::Query<engine::Entity, const Expires&> nodes);

}  // namespace zorv_game::screen
