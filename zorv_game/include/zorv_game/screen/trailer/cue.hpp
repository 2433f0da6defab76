#pragma once
// The sound cues the trailer recorder writes into its cue file, frame by frame.

#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace zorv_game::screen::trailer {

// Pending (effect id, muffled) entries; the recorder takes them every frame. Entries are
// collected only while `collecting` is set, which the trailer mode does.
struct CueList {
    std::mutex lock;
    std::vector<std::pair<std::string_view, bool>> entries;
    bool collecting = false;
};
extern CueList CUES;

// Appends one entry under the lock while collecting; otherwise nothing.
void cue(std::string_view name, bool muffled);

}  // namespace zorv_game::screen::trailer
