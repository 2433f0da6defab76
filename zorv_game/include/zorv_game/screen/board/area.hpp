#pragma once
// The capture area as the board shows it: which area is current, which was shown before and
// when it changed, so the glaze fades from the old area to the new one in quarter steps.

#include <cstdint>
#include <optional>

#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/time.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/board/pieces.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen {

// Tells a new or replaced match from a change within one match.
struct MatchKey {
    std::uint64_t seed = 0;
    std::uint32_t number = 0;
    std::uint32_t resyncs = 0;  // online resynchronisations plus replay jumps, wrapping
    friend bool operator==(MatchKey, MatchKey) = default;
};
MatchKey match_key(const State& state);

struct AreaShown {
    MatchKey key{};
    float changed = 0.0f;  // clock time of the last change
    float now = 0.0f;      // the clock, kept only for 0.9 s after a change
    std::optional<rules::Area> current{};
    std::optional<rules::Area> previous{};
    friend bool operator==(const AreaShown&, const AreaShown&) = default;
};

// The alpha of a glaze node under the fade.
float area_alpha(const AreaShown& shown, bool current);

void track_area(engine::Res<State> state, engine::Res<engine::Time> time, engine::ResMut<AreaShown> shown);
void fade_area(engine::Res<AreaShown> shown, engine::Query<const AreaPart&, engine::ui::ImageNode&> nodes);

}  // namespace zorv_game::screen
