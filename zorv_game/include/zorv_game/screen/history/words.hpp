#pragma once
// The words a history card reads from its record: the result, the mode and map titles, and how
// long ago the match finished.

#include <string>
#include <string_view>
#include <utility>

#include "account_records/history.hpp"
#include "engine/ui.hpp"

namespace zorv_game::screen::history {

// "WIN", "DRAW", "LOSS" or "3RD PLACE", "SURRENDERED", else the text in capitals; with its colour.
std::pair<std::string, engine::ui::Color> result_words(const zorv_server_api::MatchHistoryEntry& entry);
// "ST", "ND", "RD" or "TH"; 11 to 13 and negative numbers take "TH".
std::string_view ordinal_suffix(std::int32_t n);
std::string mode_title(std::string_view wire_mode);
std::string map_title(std::string_view wire_map);
// Underscores to spaces, then capitals.
std::string words(std::string_view text);
// "JUST NOW", "5 MINUTES AGO" ... "6 DAYS AGO", then "MAR 5, 2025"; empty when it does not read.
std::string finished(std::string_view finished_at, double now);

}  // namespace zorv_game::screen::history
