#pragma once
// The unlock celebration: the card over the hangar when a purchase is confirmed, its start
// from the session's pending unlock, its twelve-steps-a-second animation, and the slide-in of
// newly shown hangar columns.

#include <cstdint>
#include <optional>

#include "account_records/hangar.hpp"
#include "engine/commands.hpp"
#include "engine/messages.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/time.hpp"
#include "engine/ui.hpp"
#include "zorv_game/palette.hpp"
#include "zorv_game/screen/hangar/hangar.hpp"
#include "zorv_game/screen/core/messages.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"

namespace zorv_game::screen::online {
struct Online;
}

namespace zorv_game::screen::hangar {

// Slides a newly shown column in over 0.22 s from 18 px aside.
struct SlideIn {
    std::optional<float> started{};  // frame-clock seconds; none until the first frame
    bool from_left = false;
    friend constexpr bool operator==(const SlideIn&, const SlideIn&) = default;
};

inline constexpr float SLIDE_DISTANCE = 18.0f;
inline constexpr float SLIDE_SECONDS = 0.22f;

// The horizontal offset of a slide `since` seconds after it started.
float slide_offset(float since, bool from_left);

// An animated node of the celebration card.
struct UnlockPart {
    enum class Kind : std::uint32_t { Lock, Veil, Flash, Spark, Pop, Star, Shake, Counter };
    using enum Kind;
    Kind kind = Lock;
    float angle = 0.0f;       // Spark: radians
    std::uint32_t index = 0;  // Star: 0 to 4
    std::int32_t from = 0;    // Counter: coins before
    std::int32_t to = 0;      // Counter: coins after
    friend constexpr bool operator==(const UnlockPart&, const UnlockPart&) = default;

    static constexpr UnlockPart spark(float angle) { return {Spark, angle, 0, 0, 0}; }
    static constexpr UnlockPart star(std::uint32_t index) { return {Star, 0.0f, index, 0, 0}; }
    static constexpr UnlockPart counter(std::int32_t from, std::int32_t to) { return {Counter, 0.0f, 0, from, to}; }
};

// The last step shown, 21/12 s; past it the card stands still.
inline constexpr float CELEBRATION_CLAMP = 1.8000001f;

// The quantised time of the animation: whole twelfths of a second since the start, up to 1.75.
float celebration_step(float since_start);

// The pop-in scale of a badge or star `since` seconds after its turn: 0 before, then 0.4, 1.2,
// 0.92 and 1.0 on the following steps.
float pop_scale(float since);

// What the coin counter shows at step T.
std::int32_t counter_value(std::int32_t from, std::int32_t to, float step);

// The card's contents under the card panel, for a definition of the loaded catalogue.
void celebration(engine::ChildSpawner& card, const zorv_server_api::BotDefinition& definition,
                 const Celebration& shown, const palette::ColorScheme& colours, const Sprites& sprites);

// ---- Systems of the menu group, in this order ---------------------------------------------

void slide_in(engine::Res<engine::Time> time, engine::Query<SlideIn&, engine::ui::UiTransform&> nodes);

// Takes the session's pending unlock once: clears the pending purchase, selects the bought robot
// and starts the celebration.
void start_celebration(engine::Res<engine::Time> time, engine::ResMut<online::Online> online,
                       engine::ResMut<Hangar> hangar, engine::MessageWriter<Unlocked> unlocked);

void animate_unlock(engine::Res<engine::Time> time, engine::Res<Hangar> hangar, engine::Res<Sprites> sprites,
                    engine::Local<std::optional<float>> last_step,
                    engine::Query<engine::Entity, engine::Added<UnlockPart>> added,
                    engine::Query<const UnlockPart&, engine::ui::UiTransform&, engine::ui::ImageNode*,
                                  engine::ui::BackgroundColor*, engine::ui::Text*>
                        parts);

}  // namespace zorv_game::screen::hangar
