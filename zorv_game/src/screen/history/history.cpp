/*
 * Keeps the match history's state and moves replays from request to playable. Opening the page
 * asks for the first page of matches; each page that arrives appends its entries and requests
 * their replays, and each replay is then converted on the I/O pool. Only a converted replay can be
 * watched or saved from the recent list. Work on saved matches is queued as jobs in SavedMatches.
 * The generation number ties a page reply to the opening that asked for it.
 */
#include "zorv_game/screen/history/history.hpp"

#include <algorithm>
#include <bit>

#include <fmt/format.h>

#include "zorv_rules/replay.hpp"

namespace zorv_game::screen::history {

namespace {

constexpr std::uint64_t FIRST_PAGE = 10;
constexpr std::uint64_t LATER_PAGE = 20;

// A further page may leave: none in flight, the end not reached, somebody signed in.
bool may_read(const HistoryList& list, const online::Online& online) {
    // A missing token means the end only after a page has loaded; before the first page it is
    // missing too.
    return !list.loading && !(list.loaded && !list.next_page_token) && online.profile;
}

}  // namespace

// The bits are kept as they are, so the round trip is exact even above the signed range:
// 4294967295 travels as -1.
std::int32_t request_number(std::uint32_t generation) { return std::bit_cast<std::int32_t>(generation); }
std::uint32_t generation_of(std::int32_t request) { return std::bit_cast<std::uint32_t>(request); }

// Keeps the state and any failure text but drops the replay and its converted states, which the
// view does not need.
ReplayStatus ReplayStatus::of(const Checked& checked) {
    struct Of {
        ReplayStatus operator()(const Checked::Waiting&) const { return {Waiting{}}; }
        ReplayStatus operator()(const Checked::Playable&) const { return {Playable{}}; }
        ReplayStatus operator()(const Checked::Failed& f) const { return {Failed{f.text}}; }
    };
    return std::visit(Of{}, checked.value);
}

// The generation rises first, so page replies to an earlier opening are ignored. The list must be
// reset before read_more, which refuses to send while the old list is still loading.
void History::open(online::Online& online, saved::SavedMatches& saved) {
    ++generation;
    list = HistoryList{};
    tab = Tab::Recent;
    replays.clear();
    converting.clear();
    watch.reset();
    opening.reset();
    open_failure.reset();
    deleting.reset();
    read_more(online);
    saved.jobs.push_back(saved::job::List{});
}

void History::show(Tab shown) {
    tab = shown;
    // A delete question left open does not survive a change of tab.
    deleting.reset();
}

void History::read_more(online::Online& online) {
    if (!may_read(list, online)) return;
    // Set before sending, so a second call cannot request the same page again.
    list.loading = true;
    list.error.reset();
    online.send(online::Job{online::Job::LoadHistory{
        .profile_id = online.profile->id,
        .page_token = list.next_page_token,
        .page_size = list.loaded ? LATER_PAGE : FIRST_PAGE,
        .request = request_number(generation),
    }});
}

void History::receive(online::Online& online, std::int32_t request,
                      net::client::Result<zorv_server_api::MatchHistoryList> result) {
    // Must come before any change: a late reply would otherwise clear the loading mark of the
    // current request.
    if (generation_of(request) != generation) return;
    list.loading = false;
    if (!result) {
        // The entries and the page token are kept, so another read_more asks for the same page.
        list.error = result.error().message();
        return;
    }
    for (const auto& entry : result->matches) {
        // Each match's replay is requested once, even if the match appears on two pages.
        if (!entry.replayAvailable || replays.contains(entry.matchId)) continue;
        online.send(online::Job{online::Job::LoadReplay{entry.matchId}});
        replays.emplace(entry.matchId, Checked{Checked::Waiting{}});
    }
    // The entries are moved out only after the loop above has read their ids.
    std::ranges::move(result->matches, std::back_inserter(list.entries));
    list.loaded = true;
    list.next_page_token = std::move(result->nextPageToken);
}

void History::receive_replay(std::string match_id,
                             net::client::Result<std::unique_ptr<zorv_server_api::MatchReplay>> result) {
    const auto found = replays.find(match_id);
    if (found == replays.end()) return;
    // A successful result can still hold a null pointer, which counts as a failure.
    if (!result || !*result) {
        found->second = {Checked::Failed{result ? std::string("The replay did not arrive.") : result.error().message()}};
        return;
    }
    // Converting every state takes longer than a frame, so it runs on the I/O pool.
    converting.push_back({std::move(match_id), std::shared_ptr<const zorv_server_api::MatchReplay>(std::move(*result))});
}

// Starts conversions not yet begun and polls the rest without waiting. Returns true only if the
// status of a match changed.
bool History::convert(engine::IoTaskPool& pool) {
    bool changed = false;
    for (auto at = converting.begin(); at != converting.end();) {
        // The task holds its own share of the replay, so the data outlives the queue entry if that
        // is cleared.
        if (at->task.is_empty())
            at->task = pool.spawn([replay = at->replay] { return zorv_rules::replay::stored_states(*replay); });
        auto states = at->task.poll();
        if (!states) {
            ++at;
            continue;
        }
        const auto found = replays.find(at->match_id);
        if (found != replays.end()) {
            if (*states)
                found->second = {Checked::Playable{std::move(at->replay), std::move(**states)}};
            else
                found->second = {Checked::Failed{fmt::format("This replay cannot be read: {}.", states->error())}};
            changed = true;
        }
        // erase returns the next element, which is why the loop header does not advance.
        at = converting.erase(at);
    }
    return changed;
}

void convert_replays(engine::ResMut<History> history, engine::ResMut<engine::IoTaskPool> pool) {
    if (history->converting.empty()) return;
    // Marked as changed only when a status changed, so polling alone does not count as a change.
    if (history->convert(*pool)) history.mark_changed();
}

namespace {

// The pointer leads into the replays map, so it must not be kept after that entry is replaced or
// the map is cleared.
const Checked::Playable* playable(const History& history, std::size_t index) {
    if (index >= history.list.entries.size()) return nullptr;
    const auto found = history.replays.find(history.list.entries[index].matchId);
    return found == history.replays.end() ? nullptr : std::get_if<Checked::Playable>(&found->second.value);
}

}  // namespace

// An index out of range, or a replay that is not ready, clears any earlier choice.
void History::watch_recent(std::size_t index) {
    if (playable(*this, index))
        watch = list.entries[index].matchId;
    else
        watch.reset();
}

void History::save_recent(saved::SavedMatches& saved, std::size_t index) {
    const Checked::Playable* ready = playable(*this, index);
    if (!ready || !ready->replay) return;
    saved.save(zorv_rules::replay::ReplayFile::make(list.entries[index], *ready->replay));
}

void History::open_saved(saved::SavedMatches& saved, std::size_t index) {
    // One saved match opens at a time; further requests are ignored while opening is set.
    if (index >= saved.list.matches.size() || opening) return;
    open_failure.reset();
    opening = saved.list.matches[index].path;
    saved.jobs.push_back(saved::job::Open{*opening});
}

// Remembers the path rather than the index, so the answer still means the same match if the list
// changes in between. An index out of range withdraws the question.
void History::ask_delete(const saved::SavedMatches& saved, std::size_t index) {
    deleting = index < saved.list.matches.size() ? std::optional(saved.list.matches[index].path) : std::nullopt;
}

void History::confirm_delete(saved::SavedMatches& saved) {
    // Taking the path out also closes the question, so a second confirmation queues nothing.
    if (auto path = std::exchange(deleting, std::nullopt)) saved.jobs.push_back(saved::job::Delete{std::move(*path)});
}

HistoryView History::view(const saved::SavedMatches& saved) const {
    HistoryView out{list, saved.list, saved.saving, opening, open_failure, deleting, {}, tab};
    for (const auto& [id, checked] : replays) out.replays.emplace(id, ReplayStatus::of(checked));
    return out;
}

// How far the column can still scroll. Sizes are scaled before the offset is taken off: content
// 2000, height 800, scale 0.5 and offset 500 leave 100.
float remaining(const engine::ui::ComputedNode& column, float offset) {
    // The engine draws no scroll bars, so no horizontal bar joins the content's height.
    const float horizontal_bar = 0.0f;
    return std::max(0.0f, (column.content_size.y - column.size.y + horizontal_bar) * column.inverse_scale_factor) -
           offset;
}

// Requests the next page shortly before the reader reaches the end. After an error it stops, since
// it would otherwise repeat the failed request on every run.
void read_ahead(engine::Res<title::Screen> page, engine::ResMut<History> history, engine::ResMut<online::Online> online,
                engine::Query<const scroll::MenuScroll&, const engine::ui::ComputedNode&,
                              const engine::ui::ScrollPosition&> columns) {
    if (*page != title::Screen::MatchHistory || history->tab != Tab::Recent) return;
    for (auto [scroll, node, position] : columns) {
        if (scroll.slot != 0) continue;
        // A column without a height has not been laid out, and its remaining distance would look
        // like the end of the list.
        if (node.size.y <= 0.0f) return;
        // Written only when a request would leave, so the page is not rebuilt for nothing.
        if (remaining(node, position.y) < READ_AHEAD_PX && !history->list.error && may_read(history->list, *online))
            history.write().read_more(online.write());
        return;
    }
}

}  // namespace zorv_game::screen::history
