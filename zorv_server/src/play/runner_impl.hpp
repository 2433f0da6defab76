#pragma once
// The runner's inside, in parts that each hold their own state: the cache of live matches
// (match_cache), what matches wait on (waits), the workers and their timers (timers). The
// runner itself writes the matches' rows (match_writes.cpp), plays their computer seats and
// due waits (computer_turns.cpp), and answers the players (runner.cpp).

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "play/live_match.hpp"
#include "play/match_cache.hpp"
#include "play/timers.hpp"
#include "play/waits.hpp"
#include "store/grouped_writes.hpp"
#include "zorv_server/base/crypto.hpp"
#include "zorv_server/play/matches.hpp"

namespace zorv_server::matches {

namespace api = zorv_server_api;
namespace rules = zorv_rules::rules;
using running::Live;

struct Runner::Impl {
    Impl(std::shared_ptr<store::Store> store_, std::shared_ptr<const Clock> clock_, live::Hub& hub_,
         RunnerOptions options_);
    ~Impl();

    std::shared_ptr<store::Store> store;
    std::shared_ptr<const Clock> clock;
    live::Hub& hub;
    RunnerOptions options;
    live::Relay relay;
    // This instance, as the owner of the timers it claims.
    const std::string instance = new_id();
    std::uint64_t listening = 0;

    running::MatchCache cache{*store};
    // Matches asked for together are stored together.
    store::GroupedWrites starts{*store};
    running::Waits waits{*store, clock, options, instance};
    running::Timers timers;
    std::int64_t pruned = 0;  // when the keeper last dropped old live events

    std::mutex hook_mutex;
    std::vector<std::function<void(const api::Match&)>> finished_hooks;
    // Matches that ended while a lock was held; told to the hook once it is let go.
    std::mutex ended_mutex;
    std::vector<api::Match> ended;

    std::atomic<std::uint64_t> commands{0};
    std::atomic<std::uint64_t> finished{0};

    std::int64_t now_ms() const { return unix_ms(clock->now()); }
    void tell_finished();

    // ---- the matches' rows (match_writes.cpp) ----------------------------------------------
    void post(store::Tx& tx, std::string_view channel, const Live& l, const running::RecordEvent& event);
    void tell(store::Tx& tx, const Live& l, const running::RecordEvent& event);
    void wake(store::Tx& tx, Live& l);
    void take_claimed(Live& l);
    std::optional<std::optional<std::int64_t>> hand_back(store::Tx& tx, Live& l);
    void handed_back(Live& l, std::optional<std::optional<std::int64_t>> back);
    template <class F>
    void with_write(F&& work) {
        store::with_write(*store, std::forward<F>(work));
    }
    void save(Live& l, std::optional<std::string_view> event = std::nullopt);

    using Taken = running::Taken;
    Taken take(Live& l, api::MatchCommand command, rules::Match after);
    const play::Seat* turn_clock_seat(Live& l);
    bool turn_clock_starts(store::Tx& tx, Live& l);
    void write_taken(store::Tx& tx, Live& l, std::span<const Taken> taken, std::span<const running::Told> told,
                     store::MatchRow& row, bool made = false);
    api::MatchCommand record(Live& l, api::MatchCommand command, rules::Match after);
    void write_commands(Live& l, std::optional<Taken> last);
    api::MatchCommand record_or_reload(Live& l, api::MatchCommand command, rules::Match after);
    void settle_results(Live& l, store::Tx& tx, std::vector<play::Result>& results,
                        std::vector<std::int32_t>& changes, std::vector<std::string>& profiles);
    void end_older(store::Tx& tx, const std::string& profile, std::string_view kind, std::vector<api::Match>& out);

    // ---- the match moving by itself (computer_turns.cpp) -----------------------------------
    std::optional<std::int64_t> advance(Live& l);
    void answer(Live& l);
    bool step(Live& l);
    bool run_automatic(Live& l, api::MatchCommand command, const play::Seat* seat, std::string_view summary);
    bool server_command(Live& l, std::string_view kind);
    void note_command(Live& l, const api::MatchCommand& c, const rules::Match& after);
    // The match as it stood at `version`, read back from storage.
    std::expected<rules::Match, std::string> state_at(const Live& l, std::int64_t version);
    bool fire(const store::TimerRow& timer);
    void keep();

    // ---- the players (runner.cpp) -----------------------------------------------------------
    template <class F>
    auto for_player(std::string_view match_id, std::string_view profile_id, bool open, F&& work)
        -> decltype(work(*this, std::declval<Live&>()));
};

}  // namespace zorv_server::matches
