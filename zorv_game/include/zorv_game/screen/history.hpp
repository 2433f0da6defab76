#pragma once
// The match-history page's state: the shown tab and the player's pending requests.
//
// The menus' least form of it, until the history page lands: the fields and methods the
// dispatcher calls; the server list, paging and replay fetching come with that page.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/commands.hpp"
#include "zorv_game/screen/action.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/saved/saved_matches.hpp"

namespace zorv_game::screen::history {

// The page's snapshot; the page is rebuilt when it differs.
struct HistoryView {
    saved::SavedList saved;
    std::optional<std::string> saving;
    std::optional<std::filesystem::path> opening;
    std::optional<std::filesystem::path> deleting;
    Tab tab = Tab::Recent;
    friend bool operator==(const HistoryView&, const HistoryView&) = default;
};

struct History {
    std::optional<std::string> watch;
    std::optional<std::filesystem::path> opening;
    std::optional<std::filesystem::path> deleting;
    std::uint32_t generation = 0;
    Tab tab = Tab::Recent;
    friend bool operator==(const History&, const History&) = default;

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
