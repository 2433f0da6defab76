#pragma once
// The match history page's state: the shown tab, the server's pages of finished matches, the
// replays fetched for them and the player's pending requests.
//
// The least form of it until the history page lands: the fields and methods the dispatcher
// and the reply sync call; the server list, paging and replay fetching come with that page.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "account_records/history.hpp"
#include "account_records/replay.hpp"
#include "engine/commands.hpp"
#include "zorv_game/net/error.hpp"
#include "zorv_game/screen/action.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/saved/saved_matches.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen::history {

// A fetched replay that passed the rules: the record and its states.
struct Checked {
    std::shared_ptr<const zorv_server_api::MatchReplay> replay;
    std::vector<zorv_rules::rules::Match> states;
};

struct ReplayStatus {
    struct Waiting {};
    struct Failed { std::string text; };
    std::variant<Waiting, Failed, Checked> value;
};

// The page's snapshot; the page is rebuilt when it differs.
struct HistoryView {
    saved::SavedList saved{};
    std::optional<std::string> saving{};
    std::optional<std::filesystem::path> opening{};
    std::optional<std::filesystem::path> deleting{};
    Tab tab = Tab::Recent;
    // What the top bar reads: the saved list is the one shown, and its count once read.
    bool saved_shown = false;
    std::optional<std::uint64_t> saved_count{};
    friend bool operator==(const HistoryView&, const HistoryView&) = default;
};

struct History {
    std::map<std::string, ReplayStatus> replays{};  // by match id
    std::optional<std::string> watch{};             // a playable replay asked for
    std::optional<std::filesystem::path> opening{};  // the saved file being opened
    std::optional<std::pair<std::filesystem::path, std::string>> open_failure{};
    std::optional<std::filesystem::path> deleting{};
    std::uint32_t generation = 0;
    Tab tab = Tab::Recent;

    // The answer to the page request numbered `request`; an older request's answer is dropped.
    void receive(online::Online& online, std::int32_t request,
                 net::client::Result<zorv_server_api::MatchHistoryList> result);
    // The replay asked for under that match id.
    void receive_replay(std::string match_id,
                        net::client::Result<std::unique_ptr<zorv_server_api::MatchReplay>> result);

    void open(online::Online& online, saved::SavedMatches& saved);
    void read_more(online::Online& online);
    void show(Tab shown);
    void watch_recent(std::size_t index);
    void save_recent(saved::SavedMatches& saved, std::size_t index);
    void open_saved(saved::SavedMatches& saved, std::size_t index);
    void ask_delete(const saved::SavedMatches& saved, std::size_t index);
    void confirm_delete(saved::SavedMatches& saved);
    HistoryView view(const saved::SavedMatches& saved) const;
};

// The history page; builds nothing until the history page lands.
void history_card(engine::ChildSpawner& parent, const HistoryView& view, bool tab_changed);

}  // namespace zorv_game::screen::history
