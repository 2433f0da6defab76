#pragma once
// What the history page's top bar reads of the page's view. Until the history page lands it
// holds only these two facts.

#include <cstdint>
#include <optional>

namespace zorv_game::screen::history {

struct HistoryView {
    bool saved_shown = false;                   // the saved list is the one shown
    std::optional<std::uint64_t> saved_count{};  // once the saved list has been read
    friend bool operator==(const HistoryView&, const HistoryView&) = default;
};

}  // namespace zorv_game::screen::history
