#pragma once
// The lobby's backdrop: the title scene its settings generate.

#include <cstdint>
#include <optional>

#include "server_records/lobby.hpp"
#include "zorv_game/screen/title/scene.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen::lobby {

namespace api = zorv_server_api;

// The generator that fixes where the preview deploys each robot: SplitMix64's mix, with the
// state replaced by the mixed value before the next addition.
struct PreviewRandom {
    std::uint64_t state = 0;
    std::uint64_t next();
};

// The board these settings generate for seed 0 with every seat's squad deployed; the same
// lobby settings always give the same scene. Map RANDOM shows `fallback`.
title::Scene preview(const api::Lobby& lobby, zorv_rules::rules::Map fallback);

// The last lobby, fallback and scene, so an unchanged lobby costs one comparison a frame.
struct PreviewCache {
    std::optional<api::Lobby> lobby;
    zorv_rules::rules::Map fallback{};
    title::Scene scene;
    std::uint64_t built = 0;  // previews generated

    const title::Scene& get(const api::Lobby& record, zorv_rules::rules::Map fallback_map);
};

}  // namespace zorv_game::screen::lobby
