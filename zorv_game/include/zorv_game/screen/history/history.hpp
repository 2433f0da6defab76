#pragma once
// The match history page's state: the shown tab, the server's pages of finished matches, the
// replays fetched ahead for them and the player's pending requests. The dispatcher calls the
// methods on clicks, the reply sync on answers; `view` is what the page is built from.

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
#include "engine/system.hpp"
#include "engine/tasks.hpp"
#include "zorv_game/net/error.hpp"
#include "zorv_game/screen/core/action.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/saved/saved_matches.hpp"
#include "zorv_game/screen/widgets/scroll.hpp"
#include "zorv_rules/replay.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen::history {

// The server's list as far as it has been read.
struct HistoryList {
    std::vector<zorv_server_api::MatchHistoryEntry> entries{};  // server order, later pages appended
    std::optional<std::string> next_page_token{};                // none: no more pages
    std::optional<std::string> error{};                          // the last failed page's sentence
    bool loaded = false;                                       // a page arrived this visit
    bool loading = false;                                      // a page request is in flight
    friend bool operator==(const HistoryList&, const HistoryList&) = default;
};

// One match's replay: asked for, checked under the rules, or failed with the card's text.
struct Checked {
    struct Waiting {};
    struct Playable {
        std::shared_ptr<const zorv_server_api::MatchReplay> replay;  // the record is large
        std::vector<zorv_rules::rules::Match> states;
    };
    struct Failed { std::string text; };
    std::variant<Waiting, Playable, Failed> value;
};

// What the page shows of a `Checked`, without the replay.
struct ReplayStatus {
    struct Waiting { friend bool operator==(Waiting, Waiting) = default; };
    struct Playable { friend bool operator==(Playable, Playable) = default; };
    struct Failed {
        std::string text;
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    std::variant<Waiting, Playable, Failed> value;
    friend bool operator==(const ReplayStatus&, const ReplayStatus&) = default;

    static ReplayStatus of(const Checked& checked);
};

// The page's snapshot; the page is rebuilt when it differs.
struct HistoryView {
    HistoryList list{};
    saved::SavedList saved{};
    std::optional<std::string> saving{};
    std::optional<std::filesystem::path> opening{};
    std::optional<std::pair<std::filesystem::path, std::string>> open_failure{};
    std::optional<std::filesystem::path> deleting{};
    std::map<std::string, ReplayStatus> replays{};  // by match id
    Tab tab = Tab::Recent;
    friend bool operator==(const HistoryView&, const HistoryView&) = default;
};

// A fetched replay whose states are being converted on the I/O pool; its entry stays Waiting.
struct Conversion {
    std::string match_id;
    std::shared_ptr<const zorv_server_api::MatchReplay> replay;
    engine::Task<zorv_rules::replay::Parsed<std::vector<zorv_rules::rules::Match>>> task{};  // empty: not started
};

struct History {
    HistoryList list{};
    std::optional<std::string> watch{};              // a playable replay asked for
    std::optional<std::filesystem::path> opening{};  // the saved file being opened
    std::optional<std::pair<std::filesystem::path, std::string>> open_failure{};
    std::optional<std::filesystem::path> deleting{};  // waiting for "DELETE FOR GOOD?"
    std::map<std::string, Checked> replays{};         // by match id
    std::uint32_t generation = 0;                     // raised by every visit, echoed by its pages
    Tab tab = Tab::Recent;
    std::vector<Conversion> converting{};

    // A fresh visit: everything forgotten, the first page asked for, the saved list read again.
    void open(online::Online& online, saved::SavedMatches& saved);
    void show(Tab shown);
    // The next page, unless one is in flight, the end was reached or nobody is signed in.
    void read_more(online::Online& online);
    // The answer to the page request numbered `request`; an older visit's answer is dropped.
    // New entries with a replay have it fetched at once.
    void receive(online::Online& online, std::int32_t request,
                 net::client::Result<zorv_server_api::MatchHistoryList> result);
    // The replay asked for under that match id; dropped when the id was forgotten. A fetched
    // replay waits for `convert`, a failed fetch marks its entry at once.
    void receive_replay(std::string match_id,
                        net::client::Result<std::unique_ptr<zorv_server_api::MatchReplay>> result);
    // Starts the waiting conversions on the pool and takes the finished ones: Playable, or Failed
    // with "This replay cannot be read: {}."; dropped when the id has left `replays`. True when
    // an entry changed.
    bool convert(engine::IoTaskPool& pool);
    void watch_recent(std::size_t index);
    void save_recent(saved::SavedMatches& saved, std::size_t index);
    void open_saved(saved::SavedMatches& saved, std::size_t index);
    void ask_delete(const saved::SavedMatches& saved, std::size_t index);
    void confirm_delete(saved::SavedMatches& saved);
    HistoryView view(const saved::SavedMatches& saved) const;
};

// Per frame on the menu pages: `History::convert`, marking the history changed only when an
// entry did.
void convert_replays(engine::ResMut<History> history, engine::ResMut<engine::IoTaskPool> pool);

// The signed request number a page job carries, and back: one wrapping conversion each way.
std::int32_t request_number(std::uint32_t generation);
std::uint32_t generation_of(std::int32_t request);

// Logical px left below the recent list's column when a further page is asked for.
inline constexpr float READ_AHEAD_PX = 240.0f;

// The distance still to scroll in the column, logical px.
float remaining(const engine::ui::ComputedNode& column, float offset);

// Per frame on the menu pages, after the menu scrolling: the next page when the recent list is
// scrolled near its end.
void read_ahead(engine::Res<title::Screen> page, engine::ResMut<History> history, engine::ResMut<online::Online> online,
                engine::Query<const scroll::MenuScroll&, const engine::ui::ComputedNode&,
                              const engine::ui::ScrollPosition&> columns);

// ---- the page ----

// The page body: the list column (menu scroll slot 0, at most 1100 px wide) with the shown tab.
// The tab change is handed to no one: the menu scrolling resets offsets when the page key moves.
void history_card(engine::ChildSpawner& parent, const HistoryView& view, bool tab_changed);
void recent(engine::ChildSpawner& parent, const HistoryView& view);
void saved(engine::ChildSpawner& parent, const HistoryView& view);
void squad_line(engine::ChildSpawner& parent, const zorv_server_api::MatchHistorySquad& squad);
void recent_buttons(engine::ChildSpawner& parent, const HistoryView& view,
                    const zorv_server_api::MatchHistoryEntry& entry, std::size_t index);
void saved_buttons(engine::ChildSpawner& parent, const HistoryView& view, const saved::SavedMatch& match,
                   std::size_t index);

}  // namespace zorv_game::screen::history
