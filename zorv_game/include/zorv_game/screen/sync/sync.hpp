#pragma once
// The one per-frame system through which everything the server says reaches the game: the
// worker's replies first, then the live events of the lobby, match and matchmaking links.

#include <optional>
#include <string>
#include <variant>

#include "engine/system.hpp"
#include "server_records/live.hpp"
#include "zorv_game/screen/core/mixer.hpp"
#include "zorv_game/screen/history/history.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/core/state.hpp"
#include "zorv_game/screen/core/screen.hpp"

namespace zorv_game::screen::online {

// What the player asked for while not signed in.
struct Intent {
    struct Matchmaking {
        friend bool operator==(const Matchmaking&, const Matchmaking&) = default;
    };
    struct CreateLobby {
        friend bool operator==(const CreateLobby&, const CreateLobby&) = default;
    };
    struct JoinLobby {
        friend bool operator==(const JoinLobby&, const JoinLobby&) = default;
    };
    struct Tutorial {
        friend bool operator==(const Tutorial&, const Tutorial&) = default;
    };
    struct ReturnToMatch {
        std::string match_id;
        std::string profile_id;  // the profile that played it
        friend bool operator==(const ReturnToMatch&, const ReturnToMatch&) = default;
    };
    std::variant<Matchmaking, CreateLobby, JoinLobby, Tutorial, ReturnToMatch> value;
    friend bool operator==(const Intent&, const Intent&) = default;
};

struct Next {
    std::optional<Intent> intent{};
    friend bool operator==(const Next&, const Next&) = default;

    // Performs the waiting intent once a profile is held; acts only on SignIn and
    // CompleteProfile.
    void advance(Online& online, title::Screen& page);
};

// What one frame of sync writes besides the session.
struct Synced {
    State& state;
    title::Screen& page;
    Next& next;
    audio::Mixer& mixer;
    lobby::Lobby& lobby;
    history::History& history;
};

// One frame: the first requests, the replies, the session and page rules, the live events and
// the seat check. True when the frame brought anything (its first run, a reply or an event).
bool sync_frame(Online& online, Synced out);
// Step 5 for one live event, as if a link had delivered it.
void apply_event(Online& online, Synced out, zorv_server_api::LiveEvent event);

void sync(engine::ResMut<Online> online, engine::ResMut<State> state, engine::ResMut<title::Screen> page,
          engine::ResMut<Next> next, engine::ResMut<audio::Mixer> mixer, engine::ResMut<lobby::Lobby> lobby,
          engine::ResMut<history::History> history);

}  // namespace zorv_game::screen::online
