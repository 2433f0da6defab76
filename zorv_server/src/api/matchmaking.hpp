#pragma once
// Matchmaking: one line per playlist, kept in the database, first come first served, so every
// server instance on the database serves the same lines. A search joins the line of its
// playlist; as soon as enough players whose ratings lie close enough wait, their match is made
// by whichever instance takes the search that fills the line, in the transaction that stores
// the match, so no two instances make two matches of the same players. The rating window
// widens with the wait, and once a player has waited the matchmaking wait, the seats still
// empty go to computer squads: each line's next look is a stored timer, fired once by
// whichever instance claims it (the runner's threads), and taken over when that one stops.
// Every player in a line hears the count of searching players change on
// "matchmaking/{account}", on the links of every instance, and a made match there as
// "match_started", each kept with the change that makes it; a player whose link joins only
// after the match was made hears of it then. Waits run on the injected clock.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "account_records/profile.hpp"
#include "play/playlists.hpp"
#include "server_records/matchmaking.hpp"
#include "zorv_server/api/routes.hpp"
#include "zorv_server/base/clock.hpp"
#include "zorv_server/front/options.hpp"
#include "zorv_server/live/live.hpp"
#include "zorv_server/play/matches.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_server::matchmaking {

// One player's search as its line holds it.
struct Seeker {
    std::string account_id;
    zorv_server_api::Profile profile;
    std::string squad_id;
    std::vector<std::string> robots;  // the squad's robot definitions, in slot order
    std::int32_t rating = 0;
};

struct Outcome {
    zorv_server_api::MatchmakingSearch search;
    bool failed = false;  // the search's match could not be made; the search is over
};

// A search was matched, or changed, after it was read for a match against the computer.
struct SearchOver : std::runtime_error {
    SearchOver() : std::runtime_error("the search ended or changed meanwhile") {}
};

class Matchmaker {
public:
    Matchmaker(std::shared_ptr<store::Store> store, std::shared_ptr<const Clock> clock, live::Hub& hub,
               matches::Runner& runner, std::chrono::seconds wait = kDefaultMatchmakingWait);
    ~Matchmaker();  // stops
    Matchmaker(const Matchmaker&) = delete;
    Matchmaker& operator=(const Matchmaker&) = delete;

    // Takes part in firing the lines' timers (through the runner, which must start too).
    void start();
    // Fires no more timers here: the ones due go to the other instances, or to this one's next
    // start. The searches stay stored. Safe twice.
    void stop();

    // Puts the player in the playlist's line in place of any search of theirs (a search of the
    // same playlist keeps its place) and makes the match at once when the line fills. The
    // search as it stands then, with `matchId` when its match was made. The live events of the
    // lines it changed are kept with each change.
    Outcome search(const playlists::Row& playlist, Seeker seeker);
    // Ends the account's search; nothing is left of it.
    void cancel(std::string_view account_id);
    // A match against the computer in place of the profile's running search (read in `tx`): the
    // playlist's rules, board, squad count, clocks and id, the squad searched with, computer
    // squads at the profile's defaults in the other seats. Its write ends the search, or throws
    // SearchOver, storing nothing, when the search is no longer as read. None without a search.
    std::optional<matches::NewMatch> against_computer(store::Tx& tx, const zorv_server_api::Profile& profile,
                                                      std::uint64_t seed);
    // In a write: the account leaves its line, as cancel() does.
    void leave_line(store::Tx& tx, std::string_view account_id);
    // A live link began to follow `channel` (the hub's hook).
    void joined(std::string_view channel);

    // Players waiting in the playlist's line.
    std::size_t searching(std::string_view playlist_id) const;
    // Looks at the clock again at once: for tests that moved a ManualClock.
    void poke();
    // Blocks until no line has a match due now and none is being made (tests; bounded).
    bool settle(std::chrono::milliseconds limit = std::chrono::milliseconds(30'000));

    static std::string channel(std::string_view account_id);
    // The stored timer of a playlist's line.
    static std::string timer_name(std::string_view playlist_id);

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

Reply search(Call& call);  // PUT /v1/app/matchmaking
Reply cancel(Call& call);  // DELETE /v1/app/matchmaking

}  // namespace zorv_server::matchmaking
