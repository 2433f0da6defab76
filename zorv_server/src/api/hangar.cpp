/*
 * Answers what the hangar page shows and sells robots, both through the call's own transaction.
 * The read joins the shared catalogue with the robots and squads of the caller's profile. The
 * purchase settles the body, the profile and the price first, and only then adds the robot and
 * takes the coins.
 */
#include "api/hangar.hpp"

#include <fmt/format.h>

#include "account_records/hangar.hpp"
#include "api/profiles.hpp"
#include "server_records/requests.hpp"
#include "zorv_server/base/crypto.hpp"
#include "zorv_server/play/catalogue.hpp"

namespace zorv_server::hangar {

namespace api = zorv_server_api;

namespace {

const ApiError kNoProfile{404, "no_profile", "Create a profile first."};
const ApiError kNotForSale{400, "not_for_sale", "That robot is not for sale."};
const ApiError kOwned{409, "already_owned", "You own that robot already."};

}  // namespace

Reply read(Call& call) {
    auto& tx = call.tx();
    auto profile = tx.profile_of_account(call.caller->account_id);
    if (!profile) return std::unexpected(kNoProfile);
    api::Hangar hangar;
    hangar.botDefinitions = catalogue::definitions();
    hangar.bots = tx.bots(profile->id);
    hangar.catalog = catalogue::for_sale();
    hangar.squads = tx.squads(profile->id);
    // Moved last, since the reads of robots and squads above still need the profile's id.
    hangar.profile = std::move(*profile);
    return Response::json(api::json::write(hangar));
}

Reply purchase(Call& call) {
    auto body = read_body<api::BotPurchase>(call.request);
    if (!body) return std::unexpected(body.error());
    auto profile = profiles::own(call, call.params[0]);
    if (!profile) return std::unexpected(profile.error());
    const auto* definition = catalogue::find(body->botDefinitionId);
    // A robot without a price is refused like an unknown id, so the price below can be read.
    if (!definition || !definition->price) return std::unexpected(kNotForSale);

    auto& tx = call.tx();
    const auto now = rfc3339(call.clock.now());
    const api::Bot bot{definition->id, now, new_id()};
    // The write transaction holds the database, so owning and paying are decided together;
    // the balance check is in the one statement that takes the coins.
    if (!tx.insert_bot(profile->id, bot)) return std::unexpected(kOwned);
    // The robot is already inserted here, so this refusal relies on the call's transaction not
    // being kept.
    if (!tx.spend_coins(profile->id, *definition->price, now))
        return std::unexpected(ApiError{409, "not_enough_coins",
                                        fmt::format("The {} costs {} coins; you have {}.", definition->name,
                                                    *definition->price, profile->coins)});
    // Read again so that the reply carries the balance after the purchase.
    auto after = tx.profile(profile->id);
    return Response::json(api::json::write(api::BotPurchaseResult{bot, std::move(*after)}));
}

}  // namespace zorv_server::hangar
