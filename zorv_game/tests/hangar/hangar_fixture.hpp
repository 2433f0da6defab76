/*
 * Makes small API records and a signed-in session for the hangar page tests. Fields the helpers do
 * not set keep their defaults. A test fills a hangar, adds owned robots with own, and passes it to
 * session.
 */
#pragma once
// Hangar records for the hangar page tests.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "account_records/hangar.hpp"
#include "zorv_game/screen/account/form.hpp"
#include "zorv_game/screen/online/session.hpp"

namespace zorv_game::screen::hangar::testing {

namespace api = zorv_server_api;

inline api::BotDefinition bot(std::string id, std::string name, double stars = 1.0, std::int32_t move = 2) {
    api::BotDefinition d;
    d.id = std::move(id);
    d.name = std::move(name);
    d.stars = stars;
    d.move = move;
    d.health = 3;
    d.attack.damage = 1;
    return d;
}

// The id comes from the count so far: "bot-0", then "bot-1". Ids stay unique as long as no robot
// is removed in between.
inline void own(api::Hangar& h, const std::string& definition) {
    api::Bot b;
    b.definitionId = definition;
    b.id = "bot-" + std::to_string(h.bots.size());
    h.bots.push_back(b);
}

inline api::Squad squad(std::string id, std::string name, std::vector<std::string> bots, bool is_default = false) {
    api::Squad s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.botDefinitionIds = std::move(bots);
    s.default_ = is_default;
    return s;
}

inline api::Profile pilot() {
    api::Profile p;
    p.id = "p1";
    p.handle = "Rook";
    p.primaryColor = "sky";
    p.secondaryColor = "lilac";
    p.avatarBot = "punch";
    p.avatarMap = "evergreen_forest";
    return p;
}

// A signed-in test session holding the record.
inline online::Online::ForTests session(std::optional<api::Hangar> record) {
    auto made = online::Online::for_tests();
    made.online.profile = pilot();
    // An empty optional leaves the session signed in but with no hangar record, the state before a
    // record has loaded.
    made.online.hangar = std::move(record);
    return made;
}

}  // namespace zorv_game::screen::hangar::testing
