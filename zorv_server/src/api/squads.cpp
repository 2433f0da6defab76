/*
 * Creates, edits and deletes a player's squads and moves the default mark between them. The
 * handlers check before they write: the path's ids go through profiles::own or own_squad, robots
 * through checked_robots and names through name_fits, and the first failed check returns its error
 * with nothing stored. Reads and writes go through call.tx(), and the reply is written from the
 * handler's own copy of the squad, so that copy must be kept equal to what is stored.
 */
#include "api/squads.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "api/profiles.hpp"
#include "base/text.hpp"
#include "server_records/requests.hpp"
#include "zorv_server/base/crypto.hpp"

namespace zorv_server::squads {

namespace api = zorv_server_api;

namespace {

constexpr std::size_t kMostRobots = 3;
constexpr std::size_t kNameMost = 32;  // characters, as the squad builder's field takes them
// Far more than a player picks from, few enough that the hangar's reply stays small.
constexpr std::size_t kMostSquads = 50;

const ApiError kNotYours{403, "forbidden", "That squad is not yours."};
const ApiError kEmpty{400, "empty_squad", "A squad needs at least one robot."};
const ApiError kTooLarge{400, "squad_too_large", "A squad holds at most three robots."};
const ApiError kNotOwned{400, "bot_not_owned", "Only your own robots can join a squad."};
const ApiError kBadName{400, "invalid_squad_name", "A squad name is at most 32 characters, without control characters."};
const ApiError kTooMany{409, "too_many_squads", "A hangar holds at most 50 squads. Delete one before making another."};
const ApiError kLast{409, "last_squad", "You need at least one squad. Make another before deleting this one."};

// Characters are counted as UTF-8 code points; a byte sequence that is no UTF-8 (an overlong
// form among them) is refused, as are the characters no name holds.
bool name_fits(std::string_view name) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size(); ++characters) {
        const auto b = static_cast<unsigned char>(name[i]);
        // The lead byte's high bits give the sequence length: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx
        // 3, 11110xxx 4. A stray continuation byte such as 0x80 gives 0 and is refused.
        std::size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // Checked before the inner loop, so name[i + k] stays inside the view when a sequence is
        // cut short.
        if (length == 0 || i + length > name.size()) return false;
        // Keeps the lead byte's payload bits: for length 2 the mask is 0x1F, so 0xC3 0xA9 gives 3,
        // then (3 << 6) | 0x29 = 0xE9.
        char32_t c = length == 1 ? b : b & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        // The smallest code point that needs each length: 0xC0 0x80 decodes to 0, below 0x80, and
        // is refused as overlong.
        constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kShortest[length] || !text::name_character(c)) return false;
        i += length;
    }
    // An empty name passes with a count of 0; the callers decide what a blank one means.
    return characters <= kNameMost;
}

// The body's robots, checked against what the player owns.
std::expected<std::vector<std::string>, ApiError> checked_robots(store::Tx& tx, std::string_view profile_id,
                                                                 std::vector<std::string> ids) {
    if (ids.empty()) return std::unexpected(kEmpty);
    if (ids.size() > kMostRobots) return std::unexpected(kTooLarge);
    const auto bots = tx.bots(profile_id);
    for (const auto& id : ids)
        if (std::none_of(bots.begin(), bots.end(), [&](const api::Bot& b) { return b.definitionId == id; }))
            return std::unexpected(kNotOwned);
    return ids;
}

// The named squad of the path's profile, when both are the caller's.
std::expected<std::pair<api::Profile, api::Squad>, ApiError> own_squad(Call& call) {
    auto profile = profiles::own(call, call.params[0]);
    if (!profile) return std::unexpected(profile.error());
    // The lookup is bound to the caller's profile, so an unknown id and another player's squad get
    // the same 403.
    auto squad = call.tx().squad(profile->id, call.params[1]);
    if (!squad) return std::unexpected(kNotYours);
    return std::pair{std::move(*profile), std::move(*squad)};
}

}  // namespace

std::string next_name(std::span<const api::Squad> squads) {
    // Each squad can rule out one candidate at most, so n squads end the loop by k = n + 2.
    for (std::uint64_t k = 2;; ++k) {
        auto candidate = fmt::format("Squad {}", k);
        if (std::none_of(squads.begin(), squads.end(), [&](const api::Squad& s) { return text::equal_ignoring_case(s.name, candidate); }))
            return candidate;
    }
}

Reply create(Call& call) {
    auto body = read_body<api::SquadCreate>(call.request);
    if (!body) return std::unexpected(body.error());
    auto profile = profiles::own(call, call.params[0]);
    if (!profile) return std::unexpected(profile.error());
    auto& tx = call.tx();
    auto robots = checked_robots(tx, profile->id, std::move(body->botDefinitionIds));
    if (!robots) return std::unexpected(robots.error());
    const auto held = tx.squads(profile->id);
    if (held.size() >= kMostSquads) return std::unexpected(kTooMany);
    // trimmed returns a view, so it is copied here, while value_or's result still lives.
    std::string name(text::trimmed(body->name.value_or("")));
    if (!name_fits(name)) return std::unexpected(kBadName);
    if (name.empty()) name = next_name(held);

    const auto now = rfc3339(call.clock.now());
    // The values are positional and must follow api::Squad's field order; held.empty() makes a
    // player's first squad the default.
    const api::Squad squad{std::move(*robots), now, held.empty(), new_id(), std::move(name), now};
    tx.insert_squad(profile->id, squad);
    return Response::json(api::json::write(squad), 201);
}

Reply update(Call& call) {
    auto body = read_body<api::SquadUpdate>(call.request);
    if (!body) return std::unexpected(body.error());
    auto owned = own_squad(call);
    if (!owned) return std::unexpected(owned.error());
    // The edits below touch the handler's copy; a bad name after accepted robots returns before
    // update_squad, so neither change is stored.
    auto& [profile, squad] = *owned;
    auto& tx = call.tx();
    if (body->botDefinitionIds) {
        auto robots = checked_robots(tx, profile.id, std::move(*body->botDefinitionIds));
        if (!robots) return std::unexpected(robots.error());
        squad.botDefinitionIds = std::move(*robots);
    }
    // A blank name keeps the one the squad has.
    if (body->name) {
        const auto name = text::trimmed(*body->name);
        if (!name_fits(name)) return std::unexpected(kBadName);
        if (!name.empty()) squad.name = std::string(name);
    }
    squad.updatedAt = rfc3339(call.clock.now());
    tx.update_squad(profile.id, squad);
    return Response::json(api::json::write(squad));
}

Reply remove(Call& call) {
    auto owned = own_squad(call);
    if (!owned) return std::unexpected(owned.error());
    const auto& [profile, squad] = *owned;
    auto& tx = call.tx();
    // Read before the delete, so the list still counts the squad itself and a size of 1 means it
    // is the last.
    const auto held = tx.squads(profile.id);
    if (held.size() <= 1) return std::unexpected(kLast);
    tx.delete_squad(profile.id, squad.id);
    if (squad.default_) {
        // Takes the first other squad in the order tx.squads gives, which the rule of the oldest
        // heir rests on. The size check above leaves at least one to find.
        const auto heir = std::find_if(held.begin(), held.end(), [&](const api::Squad& s) { return s.id != squad.id; });
        tx.set_default_squad(profile.id, heir->id, rfc3339(call.clock.now()));
    }
    return Response::blank(204);
}

Reply make_default(Call& call) {
    auto owned = own_squad(call);
    if (!owned) return std::unexpected(owned.error());
    auto& [profile, squad] = *owned;
    auto& tx = call.tx();
    squad.updatedAt = rfc3339(call.clock.now());
    tx.set_default_squad(profile.id, squad.id, squad.updatedAt);
    // The store has moved the mark already; this brings the copy in line for the reply.
    squad.default_ = true;
    return Response::json(api::json::write(squad));
}

}  // namespace zorv_server::squads
