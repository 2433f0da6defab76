#include "play/waits.hpp"

#include <algorithm>

#include "server_records/lobby.hpp"

namespace zorv_server::matches::running {

// The soonest of the match's waits still ahead; none when it waits with no end.
std::optional<std::int64_t> Waits::next_wait_end(const Live& l) const {
    std::optional<std::int64_t> due;
    const std::int64_t now = now_ms();
    const auto consider = [&](std::optional<std::int64_t> t) {
        if (t && *t > now && (!due || *t < *due)) due = *t;
    };
    consider(l.rt.turnDeadline);
    consider(deploy_deadline(l));
    consider(l.rt.actDeadline);
    consider(l.rt.readyCap);
    consider(l.away_next);
    if (!l.rt.actDeadline) consider(l.rt.watchUntil);
    if (!l.rt.joined) consider(l.rt.gateUntil);
    return due;
}

// When step() would find nothing to do (players alone to act, and each wait it sets already
// set and not over), what advance() would then return; empty when it has work. Errs towards
// work: a worker finding none costs a transaction, a match left waiting costs its players.
// `tx` is the write it is asked in.
std::optional<std::optional<std::int64_t>> Waits::idle_until(store::Tx& tx, Live& l) {
    if (l.done) return std::nullopt;
    l.away_next.reset();
    const std::int64_t now = now_ms();
    const auto set_and_ahead = [&](const std::optional<std::int64_t>& t) { return t && *t > now; };
    const rules::Match& m = l.match;
    bool idle = false;
    switch (m.phase) {
        case Phase::Deploy:
        case Phase::Command: {
            const play::Seat* seat = l.seat_of(m.active_team());
            if (!seat || seat->controller != Controller::Player || seat->surrendered) return std::nullopt;
            if (!gone_of(&tx, l, {seat->record.controllerProfileId}).empty()) return std::nullopt;
            if (m.phase == Phase::Deploy)
                idle = !deploy_deadline(l) || set_and_ahead(deploy_deadline(l));
            else
                idle = l.record.turnSeconds <= 0 || set_and_ahead(l.rt.turnDeadline);
            break;
        }
        case Phase::AwaitAct:
            if (unmarked(&tx, l, l.record.readyProfileIds).empty()) return std::nullopt;
            if (!l.record.readyProfileIds.empty())
                idle = l.record.actWaitSeconds <= 0 || set_and_ahead(l.rt.actDeadline);
            else
                idle = l.record.turnSeconds <= 0 || set_and_ahead(l.rt.readyCap);
            break;
        case Phase::Upgrade: {
            // The computer squads buy first, until none has more to buy at this version.
            const bool computers = std::any_of(l.seats.begin(), l.seats.end(), [](const play::Seat& seat) {
                return seat.controller != Controller::Player;
            });
            if (computers && l.bought_up != l.record.version) return std::nullopt;
            if (unmarked(&tx, l, l.record.readyProfileIds).empty()) return std::nullopt;
            idle = l.record.upgradeWaitSeconds <= 0 || set_and_ahead(l.rt.actDeadline) ||
                   (!l.rt.actDeadline && !round_watched(&tx, l));
            break;
        }
        case Phase::Resolving:
        case Phase::Finished:
            return std::nullopt;
    }
    if (!idle) return std::nullopt;
    return next_wait_end(l);
}

// When the squad deploying now has spent its allowance, in a match with a turn clock.
std::optional<std::int64_t> Waits::deploy_deadline(const Live& l) const {
    if (!l.rt.deploySince || l.match.phase != Phase::Deploy) return std::nullopt;
    const std::size_t team = l.match.active_team();
    const std::int64_t spent = team < l.rt.deploySpent.size() ? l.rt.deploySpent[team] : 0;
    const auto allowance = std::chrono::duration_cast<std::chrono::milliseconds>(options_.deploy_allowance);
    return *l.rt.deploySince + allowance.count() - spent;
}

bool Waits::round_watched(store::Tx* tx, Live& l) {
    return unmarked(tx, l, l.rt.watched).empty() || (l.rt.watchUntil && *l.rt.watchUntil <= now_ms());
}

bool Waits::gate_open(const Live& l) const {
    return !l.any_player() || l.rt.joined || (l.rt.gateUntil && *l.rt.gateUntil <= now_ms());
}

// The account of a player seat's profile; none for a profile storage no longer has.
std::optional<std::string> Waits::account_of(store::Tx& tx, Live& l, const std::string& profile) {
    if (const auto known = l.accounts.find(profile); known != l.accounts.end()) return known->second;
    const auto found = tx.profile(profile);
    if (!found) return std::nullopt;
    l.accounts.emplace(profile, found->accountId);
    return found->accountId;
}

// Of `profiles`, players the match waits on, those gone from it: no live link of theirs open
// on it, on any instance, for presence::kGoneAfter. The soonest another of them may count as
// gone goes to l.away_next. The tutorial waits for its player however long they are away:
// nobody else waits on them. Read in `tx`, or in a read of its own.
std::vector<std::string> Waits::gone_of(store::Tx* tx, Live& l, const std::vector<std::string>& profiles) {
    std::vector<std::string> out;
    if (l.tutorial() || profiles.empty()) return out;
    // A link held here needs no read.
    std::unique_ptr<store::Tx> own;
    const auto read = [&]() -> store::Tx& {
        if (!tx) {
            own = store_.begin(store::Mode::Read);
            tx = own.get();
        }
        return *tx;
    };
    const auto channels = channels_of(l);
    const std::int64_t now = now_ms();
    const std::int64_t since = l.rt.startedAt.value_or(0);
    for (const auto& profile : profiles) {
        const auto known = l.accounts.find(profile);
        const auto account = known != l.accounts.end() ? std::optional<std::string>(known->second)
                                                       : account_of(read(), l, profile);
        if (account && presence_.open_here(channels, *account)) continue;
        const auto at = account ? presence_.gone_at(read(), channels, *account, since) : std::optional<std::int64_t>(now);
        if (!at) continue;
        if (*at <= now)
            out.push_back(profile);
        else if (!l.away_next || *at < *l.away_next)
            l.away_next = *at;
    }
    return out;
}

// The players the match waits on who have not marked themselves in `marks`, less those gone:
// a player gone counts as marked.
std::vector<std::string> Waits::unmarked(store::Tx* tx, Live& l, const std::vector<std::string>& marks) {
    std::vector<std::string> out;
    for (auto& p : l.waiting_on())
        if (std::find(marks.begin(), marks.end(), p) == marks.end()) out.push_back(std::move(p));
    if (out.empty()) return out;
    const auto gone = gone_of(tx, l, out);
    std::erase_if(out, [&](const std::string& p) { return std::find(gone.begin(), gone.end(), p) != gone.end(); });
    return out;
}

// A closed link's channel: the match followed on it, if one is under way, looks again at once
// at who has gone.
void Waits::wake_followed(store::Tx& tx, std::string_view link_channel, std::int64_t now) {
    std::optional<std::string> id;
    if (link_channel.starts_with("match/")) {
        id = std::string(link_channel.substr(6));
    } else if (link_channel.starts_with("lobby/")) {
        const auto lobby = tx.lobby(link_channel.substr(6));
        if (!lobby || lobby->status != "match_in_progress") return;
        const auto record = api::read_lobby_json(lobby->record);
        if (!record || !record->matchId) return;
        id = *record->matchId;
    }
    if (!id) return;
    const auto row = tx.match(*id);
    if (row && !row->finished) tx.schedule_timer(timer_name(*id), now);
}

// What this instance's links changed, written in `tx` with the matches they may move on
// woken.
void Waits::write_presence(store::Tx& tx, const presence::Batch& batch, std::int64_t now) {
    presence_.write(tx, batch);
    for (const auto& row : batch.rows)
        if (!row.held) wake_followed(tx, row.channel, now);
}

// What this instance's links changed, written now in a transaction of its own.
void Waits::flush_presence() {
    const std::int64_t now = now_ms();
    const auto links = presence_.batch();
    if (links.rows.empty()) return;
    store::with_write(store_, [&](store::Tx& tx) { write_presence(tx, links, now); });
    presence_.written(links);
}

}  // namespace zorv_server::matches::running
