#pragma once
// Who goes first. Every deployment and every round interleaves the squads' slots; the match keeps,
// per pair of squads, a signed balance of who has been ahead of whom, and each new order is the
// one that leaves those balances nearest zero. Client and server run the same computation, so
// every weight, rounding and tie-break here is shared with the server.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace zorv_rules::rules {
using Team = std::uint8_t;
enum class Mode : std::uint8_t;
}  // namespace zorv_rules::rules

namespace zorv_rules::command_order {

using rules::Mode;
using rules::Team;

inline constexpr std::size_t max_squads = 6;
inline constexpr std::size_t max_pairs = max_squads * (max_squads - 1) / 2;

// A squad that takes part in an order with its number of slots (0 to 3). The list order decides
// ties.
struct Candidate {
    Team squad = 0;
    std::uint8_t count = 0;
    friend bool operator==(const Candidate&, const Candidate&) = default;
};

// w0..w5 weigh a pair of squads by their two slot counts, (1,1) (1,2) (2,2) (1,3) (2,3) (3,3);
// w6 weighs the first slot and w7 the last.
using Weights = std::array<std::int64_t, 8>;

// The weight of a pair of squads with a and b slots (both 1 to 3, in either order).
std::int64_t pair_weight(const Weights& weights, unsigned a, unsigned b);

// Weights of a round's order: `squads` squads in the match, `active` of them with slots.
Weights round_weights(Mode mode, std::size_t squads, std::size_t active, std::uint32_t round);

// Weights of the deployment order.
Weights deployment_weights(Mode mode, std::size_t squads);

struct OrderBalance {
    // One value per unordered pair (lo, hi): (0,1), (0,2), ..., (S-2,S-1). A pair rises when a
    // slot of hi comes before a slot of lo.
    std::vector<std::int32_t> pairs;
    std::size_t squads = 0;

    friend bool operator==(const OrderBalance&, const OrderBalance&) = default;

    // Every pair at zero.
    static OrderBalance make(std::size_t squads);

    // The balance sent by the server: no values means all zero, otherwise one per pair.
    static std::expected<OrderBalance, std::string> from_pairs(std::size_t squads,
                                                               std::vector<std::int32_t> values);

    // Position of the pair (lo, hi) in `pairs`; lo < hi < squads.
    std::size_t index(Team lo, Team hi) const;

    // The balance of squads a and b read from a's side: as stored when a < b, negated otherwise.
    std::int64_t toward(Team a, Team b) const;

    // The order for a round: each candidate takes `count` slots.
    std::vector<Team> order(std::span<const Candidate> candidates, Mode mode, std::uint32_t round) const;

    // Adds a round's order to the balance.
    void record(std::span<const Team> order, Mode mode, std::uint32_t round);

    // The deployment order: three slots for each of the given squads.
    std::vector<Team> deployment(std::span<const Team> squads, Mode mode) const;

    void record_deployment(std::span<const Team> order, Mode mode);

    // The balance update behind both record operations; totals holds each squad's slots in order.
    void add(std::span<const Team> order, const std::array<std::uint8_t, max_squads>& totals,
             const Weights& weights);

    // The order of least cost (the sum over candidate pairs of the updated balance squared);
    // among equal costs, the one with the earliest last squad, then the smallest sequence.
    std::vector<Team> search(std::span<const Candidate> candidates, const Weights& weights) const;
};

// Wide enough for a sum of squares of any balances the server can send.
__extension__ typedef unsigned __int128 Cost;

// The state of one branch-and-bound search over the orders of up to six candidates. The slot of
// `last` that ends the order is fixed before descending; the path places the others.
struct Search {
    std::vector<std::uint8_t> path;
    Cost best_cost = 0;
    bool has_best = false;
    std::vector<std::uint8_t> best;
    std::size_t n = 0;
    std::array<int, max_squads> count{};
    std::array<int, max_squads> used{};
    // Per candidate pair (j, k), j < k in list order.
    std::array<std::int64_t, max_pairs> start{};
    std::array<std::int64_t, max_pairs> precedence{};
    std::array<std::int64_t, max_pairs> weight{};
    std::int64_t first_weight = 0;
    std::size_t slots_but_last = 0;
    std::size_t last = 0;

    // Position of the candidate pair (j, k), j < k, in the per-pair arrays.
    std::size_t pair_index(std::size_t j, std::size_t k) const;
    // The least cost any completion of the current path can reach.
    Cost bound() const;
    void descend();
    // Places (s = +1) or takes back (s = -1) a slot of candidate i in the precedence sums.
    void shift(std::size_t i, int s);
};

}  // namespace zorv_rules::command_order
