// What a store keeps of the rows its reads found, and when it forgets them.

#include <gtest/gtest.h>

#include <optional>

#include "store_rows.hpp"
#include "temp_folder.hpp"
#include "zorv_server/store/remembered.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_server::store {
namespace {

// What a store's reads found is kept where it cannot go stale: tokens and profiles' accounts,
// which never change, everywhere; sign-ins only where the store alone writes, each forgotten as
// its revocation commits, and never one read in a snapshot older than a revocation.
TEST(StoreSqliteFiles, ASoleStoreRemembersWhatItsReadsFoundAndForgetsRevokedSignIns) {
    test_support::TempFolder temp{"zorv-store"};
    auto opened = open_sqlite(temp.path() / "zorv.db", SqliteHold::Sole);
    ASSERT_TRUE(opened.has_value()) << opened.error();
    Store& s = **opened;
    ASSERT_NE(s.remembered(), nullptr);
    const Remembered& kept = *s.remembered();
    const SignIn second{"s2", "a1", 1'000, std::nullopt};
    {
        auto tx = s.begin(Mode::Write);
        write_everything(*tx);
        tx->insert_sign_in(second);
        ASSERT_TRUE(tx->insert_profile(profile("p1", "a1", "Ada", 10), "ada"));
        EXPECT_EQ(tx->sign_in("s1"), kSignIn);
        tx->commit();
    }
    EXPECT_EQ(kept.sign_in("s1"), std::nullopt) << "a write keeps nothing";
    {
        auto tx = s.begin(Mode::Read);
        EXPECT_EQ(tx->access_token("aa11"), kAccess);
        EXPECT_EQ(tx->sign_in("s1"), kSignIn);
        EXPECT_EQ(tx->profile_of_account("a1")->id, "p1");
    }
    EXPECT_EQ(kept.access_token("aa11"), kAccess);
    EXPECT_EQ(kept.sign_in("s1"), kSignIn);
    EXPECT_EQ(kept.profile_id_of_account("a1"), "p1");

    // A read whose snapshot began before a revocation committed sees the sign-in as it was.
    auto older = s.begin(Mode::Read);
    EXPECT_EQ(older->access_token("aa11"), kAccess);
    {
        auto tx = s.begin(Mode::Write);
        tx->revoke_sign_in("s1", 1'500);
        tx->revoke_sign_in("s2", 1'500);
        EXPECT_EQ(kept.sign_in("s1"), kSignIn) << "kept until the revocation commits";
        tx->commit();
    }
    EXPECT_EQ(kept.sign_in("s1"), std::nullopt);
    EXPECT_EQ(older->sign_in("s2"), second);
    EXPECT_EQ(kept.sign_in("s2"), std::nullopt) << "read before the revocation, kept after it";
    older.reset();
    {
        auto tx = s.begin(Mode::Read);
        EXPECT_EQ(tx->sign_in("s1")->revoked_at, 1'500);
    }
    EXPECT_EQ(kept.sign_in("s1"), std::nullopt) << "a revoked sign-in is not kept";
    EXPECT_EQ(kept.access_token("aa11"), kAccess);

    // Where other stores write too, sign-ins are read each time.
    auto shared = open_sqlite(temp.path() / "shared.db");
    ASSERT_TRUE(shared.has_value()) << shared.error();
    {
        auto tx = (*shared)->begin(Mode::Write);
        write_everything(*tx);
        tx->commit();
    }
    {
        auto tx = (*shared)->begin(Mode::Read);
        EXPECT_EQ(tx->access_token("aa11"), kAccess);
        EXPECT_EQ(tx->sign_in("s1"), kSignIn);
    }
    EXPECT_EQ((*shared)->remembered()->access_token("aa11"), kAccess);
    EXPECT_EQ((*shared)->remembered()->sign_in("s1"), std::nullopt);
}

}  // namespace
}  // namespace zorv_server::store
