/*
 * Queues sound names for the trailer's cue file, dropping them unless collecting is switched on.
 */
#include "zorv_game/screen/trailer/cue.hpp"

namespace zorv_game::screen::trailer {

CueList CUES;

void cue(std::string_view name, bool muffled) {
    const std::lock_guard guard(CUES.lock);
    if (CUES.collecting) CUES.entries.emplace_back(name, muffled);
}

}  // namespace zorv_game::screen::trailer
