#pragma once
// What a hosted match waits on: its deadlines (the turn clock, the deployment's allowance, the
// ready and upgrade waits, the join grace), and its players' presence, through which a player
// with no live link open on the match for a minute counts as gone.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "live/presence.hpp"
#include "play/live_match.hpp"
#include "zorv_server/play/matches.hpp"

namespace zorv_server::matches::running {

class Waits {
public:
    Waits(store::Store& store, std::shared_ptr<const Clock> clock, const RunnerOptions& options,
          const std::string& instance)
        : store_(store), clock_(std::move(clock)), options_(options), presence_(clock_, instance) {}

    // The live links this instance holds, for every instance to tell who has gone from a match.
    presence::Presence& presence() { return presence_; }

    std::optional<std::int64_t> next_wait_end(const Live& l) const;
    std::optional<std::optional<std::int64_t>> idle_until(store::Tx& tx, Live& l);
    std::optional<std::int64_t> deploy_deadline(const Live& l) const;
    // Whether the computers may move: a player's link has joined, or the grace is over.
    bool gate_open(const Live& l) const;

    std::vector<std::string> gone_of(store::Tx* tx, Live& l, const std::vector<std::string>& profiles);
    std::vector<std::string> unmarked(store::Tx* tx, Live& l, const std::vector<std::string>& marks);
    // Whether the round's playback is watched, by every player it waits on or by its allowance's end:
    // the upgrade phase's ready wait starts then.
    bool round_watched(store::Tx* tx, Live& l);
    void write_presence(store::Tx& tx, const presence::Batch& batch, std::int64_t now);
    void flush_presence();

private:
    std::int64_t now_ms() const { return unix_ms(clock_->now()); }
    std::optional<std::string> account_of(store::Tx& tx, Live& l, const std::string& profile);
    void wake_followed(store::Tx& tx, std::string_view link_channel, std::int64_t now);

    store::Store& store_;
    std::shared_ptr<const Clock> clock_;
    const RunnerOptions& options_;
    presence::Presence presence_;
};

}  // namespace zorv_server::matches::running
