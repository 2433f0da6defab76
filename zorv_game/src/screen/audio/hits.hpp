#pragma once
// The cues of every hit of a staged volley, appended after its attack and strike sounds.

#include <vector>

#include "zorv_game/screen/audio/audio.hpp"

namespace zorv_game::screen::audio {

void hit_cues(const State& state, const combat::Volley& volley, std::vector<Cue>& out);

}  // namespace zorv_game::screen::audio
