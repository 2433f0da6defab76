#include "zorv_game/screen/history.hpp"

namespace zorv_game::screen::history {

// The history page fills these in; until then its answers are dropped.
void History::receive(online::Online&, std::int32_t, net::client::Result<zorv_server_api::MatchHistoryList>) {}
void History::receive_replay(std::string, net::client::Result<std::unique_ptr<zorv_server_api::MatchReplay>>) {}

void History::open(online::Online& online, saved::SavedMatches& saved) {
    ++generation;
    tab = Tab::Recent;
    watch.reset();
    opening.reset();
    deleting.reset();
    read_more(online);
    saved.jobs.push_back(saved::job::List{});
}

// The server list and its paging come with the history page.
void History::read_more(online::Online&) {}

void History::show(Tab shown) {
    tab = shown;
    deleting.reset();
}

void History::watch_recent(std::size_t) { watch.reset(); }

void History::save_recent(saved::SavedMatches&, std::size_t) {}

void History::open_saved(saved::SavedMatches& saved, std::size_t index) {
    if (index >= saved.list.matches.size() || opening) return;
    opening = saved.list.matches[index].path;
    saved.jobs.push_back(saved::job::Open{*opening});
}

void History::ask_delete(const saved::SavedMatches& saved, std::size_t index) {
    deleting = index < saved.list.matches.size() ? std::optional(saved.list.matches[index].path) : std::nullopt;
}

void History::confirm_delete(saved::SavedMatches& saved) {
    if (auto path = std::exchange(deleting, std::nullopt)) saved.jobs.push_back(saved::job::Delete{std::move(*path)});
}

HistoryView History::view(const saved::SavedMatches& saved) const {
    return {saved.list, saved.saving, opening, deleting, tab, tab != Tab::Recent, std::nullopt};
}

void history_card(engine::ChildSpawner&, const HistoryView&, bool) {}

}  // namespace zorv_game::screen::history
