#pragma once
// Matchmaking: one line per playlist, held in memory, first come first served. A search joins
// the line of its playlist; as soon as enough players whose ratings lie close enough wait, their
// match is made; the rating window widens with the wait, and once a player has waited the
// matchmaking wait, the seats still empty go to computer squads. Every player in a line hears
// the count of searching players change on "matchmaking/{account}"; a made match is announced
// there by the runner as "match_started", and again to a player whose link joins only after it.
// Waits run on the injected clock, on the matchmaker's own thread.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "account_records/profile.hpp"
#include "playlists.hpp"
#include "server_records/matchmaking.hpp"
#include "zorv_rules/rules.hpp"
#include "zorv_server/clock.hpp"
#include "zorv_server/live.hpp"
#include "zorv_server/matches.hpp"
#include "zorv_server/options.hpp"
#include "zorv_server/routes.hpp"

namespace zorv_server::matchmaking {

// One player's search as its line holds it.
struct Seeker {
    std::string account_id;
    zorv_server_api::Profile profile;
    std::string squad_id;
    std::array<zorv_rules::rules::Kind, 3> kinds{};
    std::int32_t rating = 0;
};

// A text for a live channel, sent once the request's transaction is kept.
struct Event {
    std::string channel;
    std::string text;
};

struct Outcome {
    zorv_server_api::MatchmakingSearch search;
    std::vector<Event> events;  // for the other players whose lines changed
    bool failed = false;        // the search's match could not be made; the search is over
};

class Matchmaker {
public:
    Matchmaker(std::shared_ptr<const Clock> clock, live::Hub& hub, matches::Runner& runner,
               std::chrono::seconds wait = kDefaultMatchmakingWait);
    ~Matchmaker();  // stops
    Matchmaker(const Matchmaker&) = delete;
    Matchmaker& operator=(const Matchmaker&) = delete;

    void start();
    // Joins the thread; the searches are dropped. Safe twice.
    void stop();

    // Puts the player in the playlist's line in place of any search of theirs (a search of the
    // same playlist keeps its place) and makes the match at once when the line fills. The
    // search as it stands then, with `matchId` when its match was made.
    Outcome search(const playlists::Row& playlist, Seeker seeker);
    // Ends the account's search; nothing is left of it.
    Outcome cancel(std::string_view account_id);
    // A live link began to follow `channel` (the hub's hook).
    void joined(std::string_view channel);

    // Players waiting in the playlist's line.
    std::size_t searching(std::string_view playlist_id) const;
    // Looks at the clock again at once: for tests that moved a ManualClock.
    void poke();
    // Blocks until no line has a match due now and none is being made (tests; bounded).
    bool settle(std::chrono::milliseconds limit = std::chrono::milliseconds(30'000));

    static std::string channel(std::string_view account_id);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

Reply search(Call& call);  // PUT /v1/app/matchmaking
Reply cancel(Call& call);  // DELETE /v1/app/matchmaking

}  // namespace zorv_server::matchmaking
