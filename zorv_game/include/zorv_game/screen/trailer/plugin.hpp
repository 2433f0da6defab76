#pragma once
// The trailer mode: only when ZORV_TRAILER names a script, the program runs it unattended,
// updating continuously on a fixed 1/60 s clock, and records its clips to ZORV_TRAILER_OUT
// ("trailer" by default). Without the variable the plugin adds nothing.

#include "engine/app.hpp"

namespace zorv_game::screen::trailer {

struct TrailerPlugin {
    void build(engine::App& app) const;
};

}  // namespace zorv_game::screen::trailer
