#pragma once
// The settings page: audio levels, interface switches and, with a profile, the computer
// opponent's defaults.

#include <cstdint>

#include "account_records/profile.hpp"
#include "engine/commands.hpp"
#include "zorv_game/screen/core/mixer.hpp"
#include "zorv_game/screen/match/demo.hpp"
#include "zorv_game/screen/core/device.hpp"
#include "zorv_game/screen/online/session.hpp"

namespace zorv_game::screen::title {

// The profile's computer-opponent defaults: an unreadable difficulty counts as intermediate (1),
// and only the exact text "own" is own (0); anything else is random (1).
struct AiDefaults {
    std::uint8_t difficulty = 1;
    std::uint8_t squad = 1;
    friend bool operator==(const AiDefaults&, const AiDefaults&) = default;
};
AiDefaults ai_defaults(const zorv_server_api::Profile& profile);

engine::Entity settings_sidebar(engine::ChildSpawner& parent, const audio::Mixer& mixer, const online::Online& online,
                                const demo::Demo& demo, const device::BoardLabels& labels);

}  // namespace zorv_game::screen::title
