/*
 * Checks how squads' slots are ordered so that the balances between pairs of squads stay as near
 * zero as possible. A plain restatement of the cost and an exhaustive search serve as the
 * reference: on small cases the real search must return the very same order, ties included, and
 * recording an order must move the balances by what the cost counted. Six full squads have too
 * many orders to enumerate, so there the chosen orders are folded into a digest and compared with
 * a pinned number. The random inputs come from fixed seeds, so adding, dropping or reordering a
 * draw changes all the samples after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "zorv_rules/command_order.hpp"
#include "zorv_rules/rules/random.hpp"

namespace {

using namespace zorv_rules::command_order;
using zorv_rules::rules::SplitMix64;
using Teams = std::vector<Team>;

// Modes are written by number throughout these tests; the sweeps run over 0 to 4.
const auto elimination = static_cast<Mode>(0);

// The objective written out plainly: every pair's updated balance from the earlier candidate's
// side, squared and summed.
Cost cost_of(const OrderBalance& balance, const std::vector<Candidate>& c, const Teams& order, const Weights& w) {
    // Summed in Cost, not in 64 bits: a balance near 2^31 has a square near 2^62, and six squads
    // have fifteen pairs to add up.
    Cost total = 0;
    for (std::size_t j = 0; j < c.size(); ++j)
        for (std::size_t k = j + 1; k < c.size(); ++k) {
            const Team a = c[j].squad, b = c[k].squad;
            // For each slot of a, before_a adds the slots b has already had, and before_b does the
            // reverse. The order 1 0 1 0 0 1 with a = 0 and b = 1 gives before_a = 1 + 2 + 2 = 5
            // and before_b = 0 + 1 + 3 = 4. The two always sum to the product of the slot counts,
            // here 9, so the difference tells who acts later on the whole.
            std::int64_t before_a = 0, before_b = 0, seen_a = 0, seen_b = 0;
            for (Team t : order) {
                if (t == a) { before_a += seen_b; ++seen_a; }
                if (t == b) { before_b += seen_a; ++seen_b; }
            }
            std::int64_t v = balance.toward(a, b) + pair_weight(w, c[j].count, c[k].count) * (before_a - before_b);
            // Only pairs that contain the first squad move by w[6], and by w[7] for the last one;
            // the sign turns when that squad is the pair's second. The order must hold at least
            // one slot, since front and back are undefined on an empty vector.
            v += order.front() == a ? w[6] : order.front() == b ? -w[6] : 0;
            v += order.back() == a ? w[7] : order.back() == b ? -w[7] : 0;
            // The sign is dropped before squaring, so it does not matter from which side of the
            // pair the balance is read.
            const auto m = static_cast<std::uint64_t>(v < 0 ? -v : v);
            total += Cost{m} * m;
        }
    return total;
}

// Every order in enumeration order: the last squad by list position, then the others
// lexicographically by list position; the first of least cost wins.
Teams brute_force(const OrderBalance& balance, const std::vector<Candidate>& c, const Weights& w) {
    // An empty best means that nothing has been scored yet. That works because each order built
    // below holds at least the final slot.
    Teams best;
    Cost best_cost = 0;
    // Each candidate in turn gives up one slot to be the last. Two squads of three slots leave
    // five slots to arrange, 10 ways for each choice, so 20 orders in all.
    for (std::size_t f = 0; f < c.size(); ++f) {
        std::vector<std::size_t> rest;
        // Filling by rising list position gives next_permutation the sorted start it needs to
        // reach every arrangement, each once despite repeats. Each count must be at least 1: with
        // 0 the subtraction gives -1, which turns into a huge length.
        for (std::size_t i = 0; i < c.size(); ++i)
            rest.insert(rest.end(), c[i].count - (i == f ? 1 : 0), i);
        do {
            Teams order;
            for (auto i : rest) order.push_back(c[i].squad);
            order.push_back(c[f].squad);
            const Cost cost = cost_of(balance, c, order, w);
            // The strict comparison keeps the earlier order on a tie, which is the tie-break the
            // search has to match.
            if (best.empty() || cost < best_cost) best = order, best_cost = cost;
        } while (std::next_permutation(rest.begin(), rest.end()));
    }
    return best;
}

// Follows one match from deployment into round 2. Each order is chosen from the balance that
// recording the previous one left behind, so the steps depend on their sequence.
TEST(OrderBalance, TwoSquadEliminationMatch) {
    auto balance = OrderBalance::make(2);
    const Teams turns = {0, 1};
    const Teams deployment = balance.deployment(turns, elimination);
    EXPECT_EQ(deployment, (Teams{1, 0, 1, 0, 1, 0}));
    balance.record_deployment(deployment, elimination);
    // Two squads have a single pair, stored from squad 0's side; negative here after squad 1 went
    // first and squad 0 last.
    EXPECT_EQ(balance.pairs, (std::vector<std::int32_t>{-11}));

    EXPECT_EQ(round_weights(elimination, 2, 2, 1), (Weights{302, 227, 180, 153, 116, 83, 84, -11}));
    const std::vector<Candidate> round1 = {{1, 3}, {0, 3}};
    const Teams order1 = balance.order(round1, elimination, 1);
    EXPECT_EQ(order1, (Teams{1, 0, 1, 0, 0, 1}));
    balance.record(order1, elimination, 1);
    // Squad 0's later slots count 5 - 4 = 1 time the pair weight 83, squad 1 going first takes off
    // 84, and its last slot takes off -11. So -11 + 83 - 84 + 11 = -1.
    EXPECT_EQ(balance.pairs, (std::vector<std::int32_t>{-1}));

    // Uneven counts: the order must still use exactly the slots given, three for squad 0 and two
    // for squad 1.
    const std::vector<Candidate> round2 = {{0, 3}, {1, 2}};
    EXPECT_EQ(balance.order(round2, elimination, 2), (Teams{0, 1, 0, 1, 0}));
}

// With one squad holding slots there is nothing to weigh, so it gets them all in a row; with none
// the order is empty. Squads with zero slots may stand anywhere in the list.
TEST(OrderBalance, FewerThanTwoSquadsWithSlots) {
    const auto balance = OrderBalance::make(3);
    struct Case { std::vector<Candidate> candidates; Teams expected; };
    const Case cases[] = {
        {{{2, 2}}, {2, 2}},
        {{{0, 0}, {1, 0}, {2, 0}}, {}},
        {{{1, 0}, {2, 3}, {0, 0}}, {2, 2, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(balance.order(c.candidates, elimination, 4), c.expected);

    auto recorded = OrderBalance::make(3);
    // Squad 1 is both first and last here, yet no pair moves, because squads 0 and 2 have no slot
    // in the order.
    recorded.record(Teams{1, 1}, elimination, 1);
    EXPECT_EQ(recorded, OrderBalance::make(3));
}

// Round 0 reads as round 1, and anything above 11 reads as round 11.
TEST(OrderBalance, RoundsClampToTheTable) {
    for (auto mode : {0, 1, 2, 3, 4}) {
        const auto m = static_cast<Mode>(mode);
        EXPECT_EQ(round_weights(m, 4, 3, 0), round_weights(m, 4, 3, 1));
        EXPECT_EQ(round_weights(m, 4, 3, 12), round_weights(m, 4, 3, 11));
        // This round is above the signed 32-bit maximum, so a clamp that went through a signed int
        // would see a negative number and pick the wrong end.
        EXPECT_EQ(round_weights(m, 4, 3, 4'000'000'000u), round_weights(m, 4, 3, 11));
    }
    // Area capture with six squads in round 3: scale 853, first 13... read from the tables.
    EXPECT_EQ(round_weights(static_cast<Mode>(2), 6, 6, 3), (Weights{853 * 261 / 1000, 853 * 233 / 1000, 853 * 184 / 1000,
                                                                    853 * 213 / 1000, 853 * 143 / 1000, 853 * 110 / 1000,
                                                                    -136, 13}));
    EXPECT_EQ(deployment_weights(static_cast<Mode>(4), 5), (Weights{42, 42, 42, 42, 42, 42, 53, -625}));
}

TEST(OrderBalance, RecordAddsWhatTheObjectiveCounts) {
    // Recording an order moves every pair by the value the search scores it with.
    SplitMix64 rng{7};
    for (int sample = 0; sample < 200; ++sample) {
        const std::size_t squads = 2 + rng.below(5);
        auto balance = OrderBalance::make(squads);
        // Balances from -1000 to 1000 stay far from the 32-bit limits, so recording cannot wrap
        // and the two sums can be compared exactly.
        for (auto& p : balance.pairs) p = static_cast<std::int32_t>(rng.below(2001)) - 1000;
        Teams order;
        std::vector<Candidate> c;
        for (Team t = 0; t < squads; ++t) {
            // Every squad gets one to three slots, so all of them are active and the weights below
            // can take the squad count for both arguments.
            c.push_back({t, static_cast<std::uint8_t>(1 + rng.below(3))});
            order.insert(order.end(), c.back().count, t);
        }
        // A full shuffle, so that recording is checked on arbitrary orders and not just on those
        // the search would pick.
        for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[rng.below(i)]);
        const auto mode = static_cast<Mode>(rng.below(5));
        // Rounds 0 to 13 go past both ends of the table, so recording must clamp the same way as
        // round_weights.
        const auto round = static_cast<std::uint32_t>(rng.below(14));
        const Weights w = round_weights(mode, squads, squads, round);

        // Recorded on a copy, because cost_of adds the order's effect itself and needs the balance
        // from before.
        auto after = balance;
        after.record(order, mode, round);
        Cost squares = 0;
        for (std::size_t j = 0; j < c.size(); ++j)
            for (std::size_t k = j + 1; k < c.size(); ++k) {
                const auto v = static_cast<std::uint64_t>(std::abs(after.toward(c[j].squad, c[k].squad)));
                squares += Cost{v} * v;
            }
        EXPECT_TRUE(squares == cost_of(balance, c, order, w)) << "sample " << sample;
    }
}

TEST(OrderBalance, SearchEqualsBruteForce) {
    // Small balances make many ties, so the tie-break order is checked as well as the cost.
    SplitMix64 rng{2024};
    struct Sweep { std::size_t squads; int samples; };
    // Samples shrink as the orders multiply: four squads of three slots already have 12! / 6^4 =
    // 369,600 orders to score.
    for (const Sweep sweep : {Sweep{2, 300}, Sweep{3, 300}, Sweep{4, 60}, Sweep{5, 6}}) {
        for (int sample = 0; sample < sweep.samples; ++sample) {
            const std::size_t squads = sweep.squads;
            auto balance = OrderBalance::make(squads);
            const std::int64_t spread = sample % 3 == 0 ? 3 : sample % 3 == 1 ? 400 : 100000;
            // Draws from -spread to spread inclusive. The cast to signed comes before the
            // subtraction, which would otherwise wrap for results below zero.
            for (auto& p : balance.pairs)
                p = static_cast<std::int32_t>(static_cast<std::int64_t>(rng.below(2 * spread + 1)) - spread);
            std::vector<Candidate> c;
            // Counts run from 0 to 3, but five squads are held to one or two slots to keep the
            // enumeration affordable.
            for (Team t = 0; t < squads; ++t)
                c.push_back({t, static_cast<std::uint8_t>(squads == 5 ? 1 + rng.below(2) : rng.below(4))});
            // Shuffled so that list position and squad number differ; ties are broken by position,
            // and a search that used the number would fail here.
            for (std::size_t i = c.size(); i > 1; --i) std::swap(c[i - 1], c[rng.below(i)]);
            const auto mode = static_cast<Mode>(rng.below(5));
            const auto round = static_cast<std::uint32_t>(rng.below(13));
            // The reference cannot take empty candidates, while the search below gets the full
            // list and has to pass over them itself.
            std::vector<Candidate> active;
            for (auto x : c)
                if (x.count > 0) active.push_back(x);
            // The comparison is made only where there is at least one pair to balance.
            if (active.size() < 2) continue;
            const Weights w = sample % 4 == 0 ? deployment_weights(mode, squads)
                                              : round_weights(mode, squads, active.size(), round);
            EXPECT_EQ(balance.search(c, w), brute_force(balance, active, w))
                << squads << " squads, sample " << sample;
        }
    }
}

TEST(OrderBalance, SixSquadsEqualBruteForce) {
    // Six candidates fill every pair table; slots are kept few so that brute force stays quick.
    SplitMix64 rng{66};
    for (int sample = 0; sample < 24; ++sample) {
        auto balance = OrderBalance::make(6);
        const std::int64_t spread = sample % 3 == 0 ? 5 : sample % 3 == 1 ? 700 : 100000;
        for (auto& p : balance.pairs)
            p = static_cast<std::int32_t>(static_cast<std::int64_t>(rng.below(2 * spread + 1)) - spread);
        std::vector<Candidate> c;
        for (Team t = 0; t < 6; ++t) c.push_back({t, 1});
        // Both draws may hit the same squad, so there are seven or eight slots, at most 8! / 4 =
        // 10,080 orders.
        for (int twice = 0; twice < 2; ++twice) c[rng.below(6)].count = 2;
        // Leaves an empty candidate among the six, so the search works with five.
        if (sample % 4 == 1) c[rng.below(6)].count = 0;
        for (std::size_t i = c.size(); i > 1; --i) std::swap(c[i - 1], c[rng.below(i)]);
        const auto mode = static_cast<Mode>(rng.below(5));
        std::vector<Candidate> active;
        for (auto x : c)
            if (x.count > 0) active.push_back(x);
        const Weights w = sample % 4 == 2 ? deployment_weights(mode, 6)
                                          : round_weights(mode, 6, active.size(), static_cast<std::uint32_t>(rng.below(13)));
        EXPECT_EQ(balance.search(c, w), brute_force(balance, active, w)) << "sample " << sample;
    }
}

TEST(OrderBalance, SixSquadSearchesAsPinned) {
    // Six squads of up to three slots, as rounds and deployments, over balances near zero (many
    // ties), wide ones and ones at the 32-bit edges, with zero pair weights among them: the
    // orders are pinned, so a faster search must choose every one of them the same.
    SplitMix64 rng{117};
    std::uint64_t digest = 0xcbf29ce484222325ULL;
    const std::int64_t spreads[] = {0, 20, 1000, 100000};
    for (int sample = 0; sample < 160; ++sample) {
        auto balance = OrderBalance::make(6);
        const std::int64_t spread = spreads[sample % 4];
        for (auto& p : balance.pairs) {
            p = static_cast<std::int32_t>(static_cast<std::int64_t>(rng.below(2 * spread + 1)) - spread);
            // Now and then every pair lies within the spread of a 32-bit edge.
            const std::int64_t in = p < 0 ? -static_cast<std::int64_t>(p) : p;
            // The arithmetic is done in 64 bits and narrowed afterwards. In sample 32 the spread
            // is 0, so each pair sits exactly on the minimum or the maximum.
            if (sample % 25 == 7)
                p = static_cast<std::int32_t>(rng.below(2) ? std::numeric_limits<std::int32_t>::max() - in
                                                           : std::numeric_limits<std::int32_t>::min() + in);
        }
        std::vector<Candidate> c;
        // The list starts at a different squad each time, as in 1 2 3 4 5 0 for sample 1, which
        // changes who wins a tie.
        for (Team t = 0; t < 6; ++t) c.push_back({static_cast<Team>((t + sample) % 6), 3});
        if (sample % 5 == 4) c[rng.below(6)].count = static_cast<std::uint8_t>(1 + rng.below(2));
        const auto mode = static_cast<Mode>(rng.below(5));
        const auto round = static_cast<std::uint32_t>(1 + rng.below(11));
        // Deployments pass over the candidates and round drawn above, but those draws still
        // happen, so the random sequence goes on alike for either kind.
        const Teams order = sample % 8 == 3 ? balance.deployment(Teams{0, 1, 2, 3, 4, 5}, mode)
                                            : balance.order(c, mode, round);
        // Multiplying after each xor makes the digest depend on the position of each squad as well
        // as on which squads appear.
        for (const Team t : order) digest = (digest ^ t) * 0x100000001b3ULL;
        // Marks the end of an order with a value no squad number here can take, so slots cannot
        // shift from one order to the next unnoticed.
        digest = (digest ^ 0xff) * 0x100000001b3ULL;
    }
    // Zero pair weights: only the first and last slots move the balances.
    Weights flat{0, 0, 0, 0, 0, 0, 13, -7};
    for (int sample = 0; sample < 12; ++sample) {
        auto balance = OrderBalance::make(6);
        for (auto& p : balance.pairs) p = static_cast<std::int32_t>(rng.below(41)) - 20;
        const std::vector<Candidate> c = {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}};
        // No end mark is needed, since each of these orders has eighteen slots. With no pair
        // weight, the middle slots are settled by the tie-break alone.
        for (const Team t : balance.search(c, flat)) digest = (digest ^ t) * 0x100000001b3ULL;
    }
    EXPECT_EQ(digest, 4414940414331927527ULL);
}

TEST(OrderBalance, ExtremeBalancesFromTheServer) {
    // Squares of balances near the 32-bit limits overflow 64 bits when summed; the search still
    // finds the true minimum.
    const std::int32_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    // Three squads have three pairs, stored as 0-1, 0-2 and 1-2. The cases put them all on one
    // limit or on opposite ones.
    const std::vector<std::vector<std::int32_t>> cases = {{lo, lo, lo}, {hi, hi, hi}, {lo, hi, lo}, {hi, 0, lo}};
    for (const auto& pairs : cases) {
        auto balance = OrderBalance::from_pairs(3, pairs).value();
        const std::vector<Candidate> c = {{2, 3}, {0, 3}, {1, 3}};
        const Weights w = round_weights(static_cast<Mode>(2), 3, 3, 1);
        EXPECT_EQ(balance.search(c, w), brute_force(balance, c, w));
        // Recording may push a balance past the 32-bit range; the step is here to show that it
        // completes, and the resulting values are not checked.
        balance.record(balance.search(c, w), static_cast<Mode>(2), 1);  // wraps, never traps
    }
    auto six = OrderBalance::from_pairs(6, std::vector<std::int32_t>(15, hi)).value();
    const std::vector<Candidate> c = {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}};
    // Six squads of three slots have about 137 billion orders, too many for the reference, so only
    // the number of slots is checked.
    EXPECT_EQ(six.order(c, elimination, 1).size(), 18u);
}

// An empty list stands for an even balance; any other list must have exactly one value per pair, n
// * (n - 1) / 2 of them. A null error marks the cases that must succeed.
TEST(OrderBalance, FromPairs) {
    struct Case { std::size_t squads; std::vector<std::int32_t> values; std::vector<std::int32_t> pairs; const char* error; };
    const Case cases[] = {
        {3, {4, -5, 6}, {4, -5, 6}, nullptr},
        {3, {}, {0, 0, 0}, nullptr},
        {6, {}, std::vector<std::int32_t>(15, 0), nullptr},
        {3, {1, 2}, {}, "2 order balance pairs for 3 squads"},
        {2, {1, 2}, {}, "2 order balance pairs for 2 squads"},
        {7, {}, {}, "7 squads is out of range for an order balance"},
    };
    for (const auto& c : cases) {
        const auto got = OrderBalance::from_pairs(c.squads, c.values);
        if (c.error) {
            // ASSERT leaves the test here, as reading the error of a result that holds a value is
            // undefined.
            ASSERT_FALSE(got.has_value()) << c.error;
            EXPECT_EQ(got.error(), c.error);
        } else {
            ASSERT_TRUE(got.has_value()) << got.error();
            EXPECT_EQ(got->pairs, c.pairs);
            EXPECT_EQ(got->squads, c.squads);
        }
    }
}

// Pairs are numbered row by row without gaps: 0-1 is 0, 0-5 is 4, 1-2 is 5 and 4-5 is 14. Lists
// handed to from_pairs rely on this layout.
TEST(OrderBalance, PairIndexing) {
    const auto b = OrderBalance::make(6);
    std::vector<std::size_t> seen;
    for (Team lo = 0; lo < 6; ++lo)
        for (Team hi = lo + 1; hi < 6; ++hi) seen.push_back(b.index(lo, hi));
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i);
}

// A developer sweep, not run by default (--gtest_also_run_disabled_tests): thousands of
// six-squad rounds and deployments whose orders, per group, hash to the values the earlier,
// slower search chose. A change to the search must keep every group's hash.
TEST(OrderBalance, DISABLED_SixSquadSweepAsBefore) {
    // Both markers are negative, so they cannot be mistaken for a real spread, which is zero or
    // more.
    constexpr std::int64_t edge = -1;  // every pair within 1,000 of a 32-bit limit
    constexpr std::int64_t any = -2;   // any 32-bit value
    struct Group { const char* name; std::int64_t spread; bool deployment; int weights; std::uint64_t digest; };
    // weights: 0 the tables', 1 zero pair weights, 2 any small weights.
    const Group groups[] = {
        {"rounds, even", 0, false, 0, 9290438542469048239ULL},
        {"rounds, +-3", 3, false, 0, 7018573830786089147ULL},
        {"rounds, +-20", 20, false, 0, 16868409557987592966ULL},
        {"rounds, +-1000", 1000, false, 0, 11465173587771598980ULL},
        {"rounds, +-100000", 100000, false, 0, 7977617195779288392ULL},
        {"rounds, 32-bit edges", edge, false, 0, 3543025391658726448ULL},
        {"rounds, any 32-bit", any, false, 0, 254235989729947362ULL},
        {"deployments, even", 0, true, 0, 1073815286990834109ULL},
        {"deployments, +-3", 3, true, 0, 2780674539345551219ULL},
        {"deployments, +-20", 20, true, 0, 163601082991973901ULL},
        {"deployments, +-1000", 1000, true, 0, 14885265121136264293ULL},
        {"deployments, +-100000", 100000, true, 0, 1525265130626656587ULL},
        {"deployments, 32-bit edges", edge, true, 0, 11506877733995229985ULL},
        {"zero pair weights, +-20", 20, false, 1, 9610614001557662582ULL},
        {"zero pair weights, 32-bit edges", edge, false, 1, 1034446240813402368ULL},
        {"small weights, +-1000", 1000, false, 2, 10866462924955628232ULL},
    };
    // One generator runs through all the groups, so inserting, removing or moving a group changes
    // the digests of those after it.
    SplitMix64 rng{0x117};
    // Both ends are included. The full 32-bit range has 2^32 values, which is why the count is
    // taken in 64 bits.
    auto draw = [&](std::int64_t lo, std::int64_t hi) {
        return lo + static_cast<std::int64_t>(rng.below(static_cast<std::uint64_t>(hi - lo + 1)));
    };
    for (const Group& g : groups) {
        std::uint64_t digest = 0xcbf29ce484222325ULL;
        for (int sample = 0; sample < 600; ++sample) {
            auto balance = OrderBalance::make(6);
            for (auto& p : balance.pairs) {
                const std::int64_t lim = std::numeric_limits<std::int32_t>::max();
                const std::int64_t v = g.spread == any ? draw(-lim - 1, lim)
                                     : g.spread == edge ? (rng.below(2) ? lim - draw(0, 1000) : -lim - 1 + draw(0, 1000))
                                                        : draw(-g.spread, g.spread);
                p = static_cast<std::int32_t>(v);
            }
            const auto mode = static_cast<Mode>(rng.below(5));
            const auto round = static_cast<std::uint32_t>(1 + rng.below(11));
            std::vector<Candidate> c;
            for (Team t = 0; t < 6; ++t) c.push_back({static_cast<Team>((t + round) % 6), 3});
            // Every fifth sample cuts one or two squads to between zero and two slots, as both
            // draws may pick the same one.
            if (sample % 5 == 4)
                for (int k = 0; k < 2; ++k) c[rng.below(6)].count = static_cast<std::uint8_t>(rng.below(3));
            std::size_t active = 0;
            for (const auto& x : c) active += x.count > 0;
            Teams order;
            if (g.deployment) {
                order = balance.deployment(Teams{0, 1, 2, 3, 4, 5}, mode);
            } else if (g.weights == 0) {
                order = balance.order(c, mode, round);
            } else {
                Weights w{};
                for (auto& x : w) x = g.weights == 1 ? 0 : draw(-2000, 2000);
                // The comma operator fixes the order of the two draws, so the first-slot weight is
                // drawn before the last-slot one on every compiler.
                if (g.weights == 1 || sample % 7 == 0) w[6] = draw(-300, 300), w[7] = draw(-300, 300);
                if (sample % 11 == 0) w[draw(0, 5)] = 0;
                if (active >= 2) order = balance.search(c, w);
            }
            for (const Team t : order) digest = (digest ^ t) * 0x100000001b3ULL;
            digest = (digest ^ 0xff) * 0x100000001b3ULL;
        }
        EXPECT_EQ(digest, g.digest) << g.name;
    }
}

}  // namespace
