#pragma once
// The match history page: the server's pages of finished matches and the replays fetched for
// them.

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
#include "zorv_game/net/error.hpp"
#include "zorv_game/screen/online/session.hpp"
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

struct History {
    std::map<std::string, ReplayStatus> replays{};  // by match id
    std::optional<std::string> watch{};             // a playable replay asked for
    std::optional<std::filesystem::path> opening{};  // the saved file being opened
    std::optional<std::pair<std::filesystem::path, std::string>> open_failure{};

    // The answer to the page request numbered `request`; an older request's answer is dropped.
    void receive(online::Online& online, std::int32_t request,
                 net::client::Result<zorv_server_api::MatchHistoryList> result);
    // The replay asked for under that match id.
    void receive_replay(std::string match_id,
                        net::client::Result<std::unique_ptr<zorv_server_api::MatchReplay>> result);
};

}  // namespace zorv_game::screen::history
