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
#include <utility>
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
__extension__ typedef __int128 Wide;

// The state of one branch-and-bound search over the orders of up to six candidates. The slot of
// `last` that ends the order is fixed before descending; the path places the others.
//
// It starts from a good order as the best and prunes a path five ways. Each pair alone: the
// best its remaining slots could interleave. A tangent bound: a^2 = 2 l a - l^2 + (a - l)^2 for
// any l makes the cost linear in the slots' precedences plus each pair's distance from l; the
// least linear cost of every set of placed slots comes from one table (`to_go`) over the used
// counts, and each distance is at least what the pair's remaining slots allow. With l taken
// from the good order (or from the balances, when that order lies near them) it cuts away most
// branches far from it. Triangles of three squads, whose slots interleave in few ways, in
// packings that share no pair. Stars of triangles that share only a root triangle's pairs, whose
// least sum comes from each leaf's least per value of its shared pair. And an exchange: a path
// whose last slot would do better moved back is never the answer, nor one that a swap of two
// neighbouring slots would better. The last squads are searched from the good order's on; an
// order of equal cost replaces the best only when it comes earlier in enumeration order.
struct Search {
    std::vector<std::uint8_t> path;
    // The cheapest order met so far (the good order to begin with) and its cost.
    Cost best_cost = 0;
    std::vector<std::uint8_t> best;
    std::size_t n = 0;
    std::array<int, max_squads> count{};
    std::array<int, max_squads> used{};
    // Per candidate pair (j, k), j < k in list order.
    std::array<std::int64_t, max_pairs> start{};
    std::array<std::int64_t, max_pairs> precedence{};
    std::array<std::int64_t, max_pairs> weight{};
    std::array<std::int64_t, max_pairs> abs_weight{};
    std::array<double, max_pairs> inverse{};  // 1 / (2 |weight|), 0 for a zero weight
    std::array<std::uint8_t, max_pairs> first_of{}, second_of{};
    std::array<std::array<std::uint8_t, max_squads>, max_squads> pair_at{};  // either way round
    std::int64_t first_weight = 0;
    std::size_t slots_but_last = 0;
    std::size_t last = 0;

    // The tangent bound: the pairs' balances before this order, the tangent points, the
    // last-slot weight, and per set of used counts the least linear cost of the rest.
    std::array<std::int64_t, max_pairs> balance{};
    std::array<std::int64_t, max_pairs> tangent{};
    std::int64_t last_weight = 0;
    std::array<int, max_squads> slots{};   // full counts, the last slot included
    std::array<std::size_t, max_squads> stride{};
    std::size_t state = 0;                  // index of `used` in `to_go`
    std::vector<std::int64_t> to_go;
    std::size_t since_tabulated = 0;        // nodes visited since `to_go` was filled
    // The placed slots' linear cost: per first squad (n before the first slot) the part that
    // does not move, and 2 l w times the precedence sums, per pair (`slope`) and summed.
    std::array<Wide, max_squads + 1> tangent_fixed{};
    std::array<std::int64_t, max_pairs> slope{};
    std::int64_t tangent_moving = 0;
    // Once a slot is placed: each pair's `pair_base`, its part of `bound` and their sum.
    std::array<std::int64_t, max_pairs> bases{};
    std::array<Cost, max_pairs> part{};
    Cost part_total = 0;
    // Per other squad k, how far the part of the pair of k and the squad of the last slot rose
    // with that slot.
    std::array<std::uint64_t, max_squads> rise{};
    // Once a slot is placed: each pair's least square distance from its tangent point, and their
    // sum, for the tangent points of `tangent_version` (counting tables made).
    std::array<Cost, max_pairs> near{};
    Cost near_total = 0;
    std::uint32_t tangent_version = 0, near_version = 0;
    // Per triangle of candidates (a < b < c in list order), what it adds over its pairs' parts
    // (one more entry stays 0), and which of them add anything.
    std::array<std::uint64_t, 21> gain{};
    std::uint32_t live = 0;
    // Per pair, the least and the most final value the answer can give it. Swapping two
    // neighbouring slots after the first moves only their own pair, so the answer is never one
    // that such a swap makes cheaper (or as cheap and earlier): each pair of neighbours placed
    // bounds their pair's final value on one side. `sides` has two bits a pair, one for each
    // side bounded so, which with the weights make the limits.
    std::array<std::int64_t, max_pairs> lowest{}, highest{};
    std::uint32_t sides = 0;
    // Per pair with slots of both squads left: its value at each x (by (x + g) / 2, from
    // `start` in steps), its least cost and which x has it (`centre`), the x in order of rising
    // cost, and which x lie inside the pair's limits (`allowed`, as bits).
    struct PairCurve {
        std::int64_t start = 0, step = 0;
        std::uint64_t least = 0;
        const std::uint8_t* rising = nullptr;
        std::uint32_t allowed = 0;
        std::uint8_t g = 0xff, centre = 0;
        std::int64_t base = 0, lowest = 0, highest = 0;
        // The cost at x less the least. A pair's value stays below 2^32 in size, so its square
        // fits 64 bits.
        std::uint64_t cost(std::size_t i) const {
            const std::int64_t v = start + step * static_cast<std::int64_t>(i);
            const std::uint64_t a = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
            return a * a - least;
        }
    };
    std::array<PairCurve, max_pairs> curves{};
    // This search's number, which keeps triangle gains apart from other searches'.
    std::uint64_t search_number = 0;
    // Whether stars are tried, and how many were and pruned.
    bool stars = true;
    std::uint32_t star_tries = 0, star_hits = 0;
    // Set once a node has changed the parts, gains or nearness below it, which then have to be
    // put back.
    bool touched = false;

    // Position of the candidate pair (j, k), j < k, in the per-pair arrays.
    std::size_t pair_index(std::size_t j, std::size_t k) const;
    // The least cost any completion of the current path can reach, pairs taken apart.
    Cost bound() const;
    // Brings `part`, `bases` and `rise` up to date after a slot of candidate i was placed.
    void refresh(std::size_t i);
    // Brings `near` up to date after `refresh`.
    void refresh_near(std::size_t i);
    // A pair's balance after the path with no further slot of its own squads placed between
    // each other: the remaining slots of j and k then move it by w * x, x in {-g, -g + 2, ..., g}.
    std::int64_t pair_base(std::size_t p) const;
    // Three squads' remaining slots interleave in few ways: the least cost of the triangle's
    // three pairs over those ways, less the sum of the pairs' own least costs.
    std::uint64_t triangle_cost(std::size_t t) const;
    // Fills `curves[p]` for the current path.
    void curve(std::size_t p);
    // Brings `curves` and `gain` up to date after a slot of candidate i was placed.
    void refresh_triangles(std::size_t i);
    // Whether some packing of triangles sharing no pair raises `part_total` by `need` or more.
    bool triangles_reach(Cost need) const;
    // What keeps triangle t's gain apart from others', with its lowest two bits clear.
    std::uint64_t triangle_key(std::size_t t) const;
    // Whether a star raises `part_total` by `need` or more: a root triangle with a leaf triangle
    // on one of its pairs for each other squad, whose least sum comes from the leaves' least
    // costs per value of that pair (each leaf shares only it), with the best packing of the
    // pairs it leaves.
    bool star_reaches(Cost need);
    // The tangent bound of the current path.
    Wide tangent_bound() const;
    // Fills `to_go` for the current tangent points.
    void tabulate();
    // The order (list positions) of least linear cost, read from `to_go`.
    std::vector<std::uint8_t> linear_best() const;
    // The exact cost of a whole order of list positions.
    Cost cost(const std::vector<std::uint8_t>& order) const;
    // Sets the tangent points to the pair values of that order.
    void touch(const std::vector<std::uint8_t>& order);
    // Moving the last slot of the path back past some before it gives a cheaper order (or one
    // as cheap and earlier) whatever follows: nothing below can be the answer.
    bool swap_beats() const;
    // Nothing of the current path's subtree with a cost of at least b can replace `best`.
    bool beaten(Cost b) const;
    // The limits of the pair of candidates i and b once a slot of i follows one of b (after the
    // first slot).
    std::pair<std::int64_t, std::int64_t> limits_after(std::size_t i, std::size_t b) const;
    void descend();
    // Places a slot of candidate i in the precedence sums; `descend` puts them back by copy.
    void shift(std::size_t i);
};

}  // namespace zorv_rules::command_order
