// The online jobs of the hangar, the shop and the settings page against the real game server:
// every reply reads, the client's roster and shop see what the server holds, each refusal
// carries its code and sentence, and two purchases racing for one balance never overdraw it.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "net/game_server_fixture.hpp"
#include "zorv_game/net/client_replies.hpp"
#include "zorv_game/net/wire.hpp"
#include "zorv_game/screen/hangar/hangar.hpp"
#include "zorv_game/screen/hangar/shop.hpp"
#include "zorv_game/screen/online/job.hpp"
#include "zorv_server/play/catalogue.hpp"

namespace zorv_game::screen::online {
namespace {

namespace api = zorv_server_api;
using HangarServerTest = net::client::test::GameServerTest;

// The returned reference points into the reply. Callers here pass a temporary that dies at the end
// of the statement, so they copy the value or use it within the same expression.
template <class V>
const V& expect_reply(const Reply& reply) {
    // A failed job is reported with its label and log text first, since the type check below would
    // show no more than an index.
    if (const auto* failed = reply.get<Reply::Failed>()) ADD_FAILURE() << failed->label << ": " << failed->error.log_text();
    EXPECT_TRUE(reply.is<V>()) << reply.value.index();
    // With the wrong kind of reply the caller gets this empty value, which lives as long as the
    // program. The test is then marked as failed but can run on without a null pointer.
    static const V none{};
    const auto* value = reply.get<V>();
    return value ? *value : none;
}

// A body sent as it stands.
struct RawBody final : net::client::erased::Body {
    explicit RawBody(std::string text) : text(std::move(text)) {}
    std::string json() const override { return text; }
    std::string text;
};

// Only whether it failed, and how.
template <class T>
net::client::Result<int> as_result(const net::client::Result<T>& result) {
    // Every success becomes the same 0, so results of profiles, hangars and purchases fit one
    // table column. The error is passed on whole, as the status and code are read from it later.
    if (result) return 0;
    return std::unexpected(result.error());
}

// The cheapest robots on sale, cheapest first.
std::vector<api::BotDefinition> cheapest() {
    auto sale = zorv_server::catalogue::for_sale();
    // Entries without a price go first, because the sort below reads each price without checking
    // that it is there. The stable sort keeps catalogue order among equal prices, so the same
    // robot is picked on each run.
    std::erase_if(sale, [](const api::BotDefinition& d) { return !d.price; });
    std::stable_sort(sale.begin(), sale.end(), [](const auto& a, const auto& b) { return *a.price < *b.price; });
    return sale;
}

TEST_F(HangarServerTest, TheHangarJobsAgainstTheRealServer) {
    auto c = seeded_client("ann@example.com");
    const auto made = expect_reply<Reply::Profile>(run_job(*c, Job{Job::CreateProfile{"Ann_1", "sky", "lemon"}}));
    const auto profile_id = made.profile.id;
    EXPECT_EQ(made.profile.coins, zorv_server::catalogue::kStartingCoins);
    EXPECT_TRUE(made.profile.showTutorial);
    EXPECT_EQ(made.profile.defaultAiDifficulty, "intermediate");
    EXPECT_EQ(made.profile.defaultAiSquad, "random");
    // The session is asked for again so that the check covers what the server stored and not just
    // what it replied. Both profiles are written as JSON, which shows any differing field in the
    // failure text.
    const auto session = c->game_session();
    ASSERT_TRUE(session.has_value() && session->profile.has_value());
    EXPECT_EQ(api::json::write(*session->profile), api::json::write(made.profile));

    // A new profile holds the starters and one default squad of them.
    const auto first = expect_reply<Reply::Hangar>(run_job(*c, Job{Job::LoadHangar{}})).hangar;
    const auto starters = zorv_server::catalogue::starters();
    // The equal count together with the ownership check on each starter shows that there are no
    // robots beyond the starters.
    ASSERT_EQ(first.bots.size(), starters.size());
    for (const auto& kind : starters) EXPECT_TRUE(net::wire::HangarExt::owns(first, kind)) << kind;
    ASSERT_EQ(first.squads.size(), 1u);
    EXPECT_TRUE(first.squads[0].default_);
    EXPECT_EQ(first.squads[0].botDefinitionIds, starters);
    EXPECT_EQ(first.catalog, zorv_server::catalogue::for_sale());

    // The roster lists owned robots first: the starters, then what the shop sells.
    const auto order = hangar::BotSort{hangar::SortKey::Health}.order(first);
    // The order holds indexes into the catalogue, not robots. Ownership comes before the health
    // key, so the first places, as many as there are starters, must be owned and the rest not.
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(net::wire::HangarExt::owns(first, first.catalog[order[i]].id), i < starters.size()) << i;

    // Buying: the coins the shop shows as left are what the server keeps.
    const auto buy = cheapest().front();
    // The remainder is worked out by the client before the purchase is sent, so it cannot be
    // copied from the server's reply.
    const auto left = hangar::coins_left(first.profile.coins, buy);
    const auto bought = expect_reply<Reply::Purchased>(run_job(*c, Job{Job::PurchaseBot{profile_id, buy.id}}));
    EXPECT_EQ(bought.profile.coins, left);
    EXPECT_EQ(bought.hangar.profile.coins, left);
    EXPECT_TRUE(net::wire::HangarExt::owns(bought.hangar, buy.id));
    EXPECT_EQ(bought.hangar.bots.size(), starters.size() + 1);

    // Squads: build, rename, make default, delete.
    const std::vector<std::string> three = {buy.id, starters[0], starters[1]};
    // No name is given, so the server makes one up. One squad exists already, which gives the name
    // Squad 2.
    const auto saved = expect_reply<Reply::SquadSaved>(run_job(*c, Job{Job::CreateSquad{profile_id, three, std::nullopt}}));
    const auto squad_id = saved.squad_id;
    // The new squad is looked up by the id from the reply and not by its place, and the check
    // below must pass before the iterator is read.
    auto squad = std::find_if(saved.hangar.squads.begin(), saved.hangar.squads.end(), [&](const auto& s) { return s.id == squad_id; });
    ASSERT_NE(squad, saved.hangar.squads.end());
    EXPECT_EQ(squad->name, "Squad 2");
    EXPECT_EQ(squad->botDefinitionIds, three);
    EXPECT_FALSE(squad->default_);

    const auto renamed = expect_reply<Reply::SquadSaved>(
        run_job(*c, Job{Job::UpdateSquad{profile_id, squad_id, {starters[2], buy.id, buy.id}, "Night Shift"}}));
    // The bought robot stands in this squad twice although the player owns one, so repeats are
    // allowed within the three places. The order sent is the order kept.
    EXPECT_EQ(renamed.hangar.squads[1].name, "Night Shift");
    EXPECT_EQ(renamed.hangar.squads[1].botDefinitionIds, (std::vector<std::string>{starters[2], buy.id, buy.id}));

    // Making one squad the default must take the mark from the other in the same step, so both are
    // checked.
    const auto defaulted = expect_reply<Reply::Hangar>(run_job(*c, Job{Job::MakeDefaultSquad{profile_id, squad_id}}));
    EXPECT_FALSE(defaulted.hangar.squads[0].default_);
    EXPECT_TRUE(defaulted.hangar.squads[1].default_);

    // Deleting the default hands it to the squad that is left.
    const auto deleted = expect_reply<Reply::Hangar>(run_job(*c, Job{Job::DeleteSquad{profile_id, squad_id}}));
    ASSERT_EQ(deleted.hangar.squads.size(), 1u);
    EXPECT_TRUE(deleted.hangar.squads[0].default_);

    // The settings page's jobs.
    expect_reply<Reply::SettingsSaved>(run_job(*c, Job{Job::SaveVolumes{profile_id, 3, 9}}));
    // The volumes 3 and 9 sent just before differ, so a swap would show. They are read back after
    // the profile edit below, which also proves that the edit leaves them alone.
    expect_reply<Reply::SettingsSaved>(run_job(*c, Job{Job::SaveTutorialChoice{profile_id, false}}));
    expect_reply<Reply::SettingsSaved>(
        run_job(*c, Job{Job::SaveAiDefaults{profile_id, api::AiSquad::Own, AiDifficulty::Expert}}));
    const auto edited = expect_reply<Reply::Profile>(
        run_job(*c, Job{Job::UpdateProfile{profile_id, "ann_2", "cobalt", "lilac", buy.id, "wild_tundra"}}));
    const auto& p = edited.profile;
    EXPECT_EQ(std::tie(p.musicVolume, p.effectsVolume, p.showTutorial), std::tuple(3, 9, false));
    // The jobs carry enum values while the profile holds text, so this also checks the names the
    // enums are sent under.
    EXPECT_EQ(std::tie(p.defaultAiSquad, p.defaultAiDifficulty), std::tuple("own", "expert"));
    EXPECT_EQ(std::tie(p.handle, p.primaryColor, p.secondaryColor, p.avatarBot, p.avatarMap),
              std::tuple("ann_2", "cobalt", "lilac", buy.id, "wild_tundra"));
    EXPECT_EQ(p.coins, left);
    // A fresh load must give the same profile as the last reply, which covers the saved settings,
    // the new handle and colours and the coins in one comparison.
    EXPECT_EQ(expect_reply<Reply::Hangar>(run_job(*c, Job{Job::LoadHangar{}})).hangar.profile, p);
}

TEST_F(HangarServerTest, RefusalsCarryTheirCodeAndSentence) {
    auto ann = seeded_client("ann@example.com", "ann");
    auto bo = seeded_client("bo@example.com", "bo");
    auto cy = seeded_client("cy@example.com", "cy");
    // Cy gets no profile on purpose. A client that has one is refused with profile_exists, so the
    // refusals for a taken handle or a bad colour need an account without one.
    const auto mine = ann->create_profile("Ann", "coral", "mint");
    const auto theirs = bo->create_profile("Bo", "sky", "lemon");
    ASSERT_TRUE(mine.has_value() && theirs.has_value());
    const auto hangar = ann->hangar();
    ASSERT_TRUE(hangar.has_value());
    const auto own_squad = hangar->squads[0].id;
    const auto their_squad = bo->hangar()->squads[0].id;
    const auto starters = zorv_server::catalogue::starters();
    // The search runs from the end of the catalogue to its last entry with a price. The check
    // after the purchase makes sure that it costs more than Ann has left, so the order of the
    // catalogue is not taken on trust.
    const auto dear = std::find_if(hangar->catalog.rbegin(), hangar->catalog.rend(), [](const auto& d) { return d.price.has_value(); });
    ASSERT_NE(dear, hangar->catalog.rend());
    const auto cheap = cheapest().front();
    // This purchase has to come before the table: it lowers the balance for the case of short
    // coins and provides the robot that is already owned.
    const auto bought = ann->purchase_bot(mine->id, cheap.id);
    ASSERT_TRUE(bought.has_value());
    ASSERT_GT(*dear->price, bought->profile.coins);

    // Just the robots are set in the update, so a refusal concerns the list and not the squad's
    // name.
    const auto update_squad = [&](std::vector<std::string> ids) {
        api::SquadUpdate update;
        update.botDefinitionIds = std::move(ids);
        return as_result(ann->update_squad(mine->id, own_squad, update));
    };

    struct Case {
        const char* what;
        net::client::Result<int> outcome;
        std::uint16_t status;
        std::string_view code;
    };
    // The requests run from top to bottom while the table is built, before the first check. That
    // works because each must be refused and leave nothing behind for the next. The fourth robot
    // repeats a starter, so the refusal is about the count and not about ownership. A profile id
    // that does not exist gets the same answer as another player's.
    const Case cases[] = {
        {"a second profile", as_result(ann->create_profile("Ann2", "coral", "mint")), 409, "profile_exists"},
        {"a taken handle in another case", as_result(cy->create_profile("ANN", "coral", "mint")), 409, "handle_taken"},
        {"a colour outside the palettes", as_result(cy->create_profile("Cy", "teal", "mint")), 400, "invalid_color"},
        {"a handle the form would not take", as_result(cy->create_profile("Cy Lee", "coral", "mint")), 400, "invalid_handle"},
        {"a fourth robot", update_squad({starters[0], starters[1], starters[2], starters[0]}), 400, "squad_too_large"},
        {"an unowned robot", update_squad({dear->id}), 400, "bot_not_owned"},
        {"the last squad deleted", as_result(ann->delete_squad(mine->id, own_squad)), 409, "last_squad"},
        {"coins short", as_result(ann->purchase_bot(mine->id, dear->id)), 409, "not_enough_coins"},
        {"already owned", as_result(ann->purchase_bot(mine->id, cheap.id)), 409, "already_owned"},
        {"a starter, never sold", as_result(ann->purchase_bot(mine->id, starters[0])), 400, "not_for_sale"},
        {"no such robot", as_result(ann->purchase_bot(mine->id, "no_such_bot")), 400, "not_for_sale"},
        {"an empty squad", update_squad({}), 400, "empty_squad"},
        {"another player's profile", as_result(ann->purchase_bot(theirs->id, dear->id)), 403, "forbidden"},
        {"another player's squad", as_result(ann->make_default_squad(mine->id, their_squad)), 403, "forbidden"},
        {"a squad under another player's profile", as_result(ann->delete_squad(theirs->id, their_squad)), 403, "forbidden"},
        {"a profile id that does not exist", as_result(ann->purchase_bot("no-such-profile", dear->id)), 403, "forbidden"},
    };
    for (const auto& k : cases) {
        ASSERT_FALSE(k.outcome.has_value()) << k.what;
        // This is null when the call failed for some other reason than a server reply, such as the
        // connection, and the log text then says why.
        const auto* server = k.outcome.error().get<net::client::NetError::Server>();
        ASSERT_NE(server, nullptr) << k.what << ": " << k.outcome.error().log_text();
        EXPECT_EQ(server->status, k.status) << k.what;
        EXPECT_EQ(server->code, k.code) << k.what;
        EXPECT_FALSE(server->message.empty()) << k.what;
    }

    // Profile fields the settings and pilot pages send, each refused with its code.
    struct Patch {
        const char* body;
        std::string_view code;
    };
    // The two palettes are separate: coral with mint is a valid pair above, yet each is refused in
    // the other's field. The volumes 11 and -1 are both out of range. The avatarBot line is three
    // literals joined into one body, {"avatarBot":"storm"}.
    const Patch patches[] = {
        {R"({"handle":"bo"})", "handle_taken"},
        {R"({"handle":"a"})", "invalid_handle"},
        {R"({"handle":"Ann Lee"})", "invalid_handle"},
        {R"({"primaryColor":"mint"})", "invalid_color"},
        {R"({"secondaryColor":"coral"})", "invalid_color"},
        {R"({"musicVolume":11})", "invalid_volume"},
        {R"({"effectsVolume":-1})", "invalid_volume"},
        {R"({"avatarBot":")" "storm" R"("})", "invalid_avatar"},
        {R"({"avatarMap":"moon"})", "invalid_map"},
        {R"({"defaultAiDifficulty":"hard"})", "invalid_difficulty"},
        {R"({"defaultAiSquad":"theirs"})", "invalid_ai_squad"},
    };
    for (const auto& patch : patches) {
        const RawBody body(patch.body);
        // The typed calls are passed by so that the body goes out exactly as written, with one
        // field each. Ann's own profile is used, so the refusal is for the value and not for the
        // owner.
        const auto reply = ann->call_json<api::Profile>("PATCH", "/v1/api/profiles/" + mine->id, &body);
        ASSERT_FALSE(reply.has_value()) << patch.body;
        const auto* server = reply.error().get<net::client::NetError::Server>();
        ASSERT_NE(server, nullptr) << patch.body;
        EXPECT_EQ(server->code, patch.code) << patch.body;
    }
    // Nothing refused was kept.
    EXPECT_EQ(ann->hangar()->profile, bought->profile);
    // The refused attempts to create a profile must not leave a half-made one on the account.
    EXPECT_FALSE(cy->game_session()->profile.has_value());
}

// Two purchases at once that together pass the balance: exactly one goes through.
TEST_F(HangarServerTest, RacingPurchasesNeverOverdrawTheBalance) {
    // The dearest robot the starting coins buy, and the cheapest one that no longer fits beside it.
    const auto sale = cheapest();
    const auto coins = zorv_server::catalogue::kStartingCoins;
    // The list is sorted by rising price, so searching from the end finds the dearest that fits
    // and searching from the start below finds the cheapest partner. If the coins were 100 and the
    // prices 40, 70 and 90, the pair would be 90 and 40, as 130 is too much.
    const auto a = std::find_if(sale.rbegin(), sale.rend(), [&](const auto& d) { return *d.price <= coins; });
    ASSERT_NE(a, sale.rend());
    const auto b = std::find_if(sale.begin(), sale.end(), [&](const auto& d) { return d.id != a->id && *a->price + *d.price > coins; });
    ASSERT_NE(b, sale.end());
    ASSERT_LE(*b->price, coins) << "the race needs two that each fit but not both";
    // Each round uses a new account with a full balance. Several rounds give the two requests more
    // chances to overlap, which a single try might miss.
    for (int round = 0; round < 12; ++round) {
        const auto email = "racer" + std::to_string(round) + "@example.com";
        // Both clients use the same email, so they act for one account and one balance through two
        // sessions.
        auto one = seeded_client(email, "one" + std::to_string(round));
        auto two = seeded_client(email, "two" + std::to_string(round));
        const auto profile = one->create_profile("racer_" + std::to_string(round), "coral", "mint");
        ASSERT_TRUE(profile.has_value());
        // The results start out as errors because each needs a value before its thread writes it.
        // Each thread has its own client and its own result, and the joins come before either is
        // read.
        net::client::Result<api::BotPurchaseResult> first = std::unexpected(net::client::NetError{});
        net::client::Result<api::BotPurchaseResult> second = std::unexpected(net::client::NetError{});
        std::thread t1([&] { first = one->purchase_bot(profile->id, a->id); });
        std::thread t2([&] { second = two->purchase_bot(profile->id, b->id); });
        t1.join();
        t2.join();
        // This fails both when the two purchases go through and when neither does. It must hold
        // before the next lines, which read a value from one result and an error from the other.
        ASSERT_NE(first.has_value(), second.has_value()) << "round " << round;
        const auto& won = first ? *first : *second;
        const auto& lost = first ? second.error() : first.error();
        EXPECT_EQ(lost.get<net::client::NetError::Server>()->code, "not_enough_coins");
        // The hangar is loaded again after the race, so the balance compared is the stored one. It
        // must match the winner's reply, and one robot beyond the starters shows that the loser's
        // was not handed over.
        const auto held = one->hangar();
        ASSERT_TRUE(held.has_value());
        EXPECT_EQ(held->profile.coins, won.profile.coins);
        EXPECT_GE(held->profile.coins, 0);
        EXPECT_EQ(held->bots.size(), zorv_server::catalogue::starters().size() + 1);
    }
}

}  // namespace
}  // namespace zorv_game::screen::online
