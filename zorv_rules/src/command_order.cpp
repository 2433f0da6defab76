#include "zorv_rules/command_order.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

#include "command_order_search.hpp"
#include "engine/check.hpp"

namespace zorv_rules::command_order {
namespace {

// Elimination, capture the flag, area capture, tower defence, payload.
constexpr int mode_rows[5] = {0, 1, 2, 0, 2};

// By the number of squads with slots (2 to 6); columns (1,1) (1,2) (2,2) (1,3) (2,3) (3,3).
constexpr std::int64_t pair_weights[5][6] = {
    {1121, 841, 669, 569, 431, 311},
    {981, 617, 495, 440, 327, 227},
    {635, 441, 329, 343, 243, 176},
    {466, 315, 241, 252, 193, 150},
    {261, 233, 184, 213, 143, 110},
};

// By mode row, squads (2 to 6) and round (1 to 11).
using RoundTable = std::int64_t[3][5][11];

constexpr RoundTable round_scale = {
    {
        {270, 251, 234, 216, 200, 184, 169, 155, 141, 128, 116},
        {279, 254, 229, 204, 180, 156, 132, 109, 86, 63, 40},
        {294, 267, 240, 214, 188, 162, 137, 112, 87, 63, 39},
        {282, 258, 234, 210, 185, 161, 136, 111, 85, 60, 34},
        {332, 288, 249, 214, 182, 155, 131, 111, 96, 84, 76},
    },
    {
        {68, 75, 80, 82, 81, 77, 71, 62, 50, 35, 18},
        {53, 48, 43, 38, 33, 28, 22, 17, 11, 5, 0},
        {36, 40, 44, 47, 51, 56, 60, 64, 69, 74, 78},
        {20, 27, 32, 37, 41, 44, 47, 48, 49, 48, 47},
        {16, 21, 25, 27, 29, 29, 27, 25, 21, 16, 10},
    },
    {
        {93, 344, 534, 661, 727, 730, 672, 552, 370, 126, 0},
        {1209, 1078, 954, 838, 730, 630, 537, 452, 374, 304, 242},
        {1141, 972, 823, 694, 585, 496, 427, 378, 349, 340, 351},
        {962, 894, 824, 753, 680, 606, 530, 453, 374, 294, 212},
        {872, 870, 853, 820, 771, 707, 628, 532, 421, 295, 153},
    },
};

constexpr RoundTable first_slot_weights = {
    {
        {84, 67, 53, 41, 32, 25, 21, 19, 19, 22, 28},
        {55, 48, 40, 32, 24, 15, 6, -3, -13, -23, -33},
        {54, 41, 28, 17, 5, -5, -14, -23, -31, -39, -45},
        {57, 36, 17, 0, -15, -28, -38, -46, -52, -56, -58},
        {-38, -36, -35, -33, -33, -32, -31, -31, -31, -32, -32},
    },
    {
        {3, 12, 19, 24, 27, 29, 28, 26, 22, 16, 8},
        {20, 12, 5, -1, -7, -12, -16, -19, -22, -24, -25},
        {15, 19, 22, 26, 29, 33, 37, 41, 45, 50, 54},
        {3, 10, 15, 18, 21, 21, 21, 18, 15, 10, 3},
        {11, 10, 11, 14, 19, 25, 34, 45, 57, 72, 88},
    },
    {
        {154, 295, 398, 462, 487, 474, 422, 331, 202, 34, -173},
        {-7, 82, 146, 184, 197, 184, 146, 83, -6, -121, -260},
        {176, 63, -21, -77, -106, -106, -79, -23, 60, 171, 310},
        {21, -81, -163, -225, -269, -293, -297, -282, -248, -195, -122},
        {7, -72, -136, -186, -221, -241, -247, -239, -215, -177, -125},
    },
};

constexpr RoundTable last_slot_weights = {
    {
        {-11, -8, -7, -6, -5, -6, -7, -9, -12, -15, -20},
        {-11, -26, -37, -44, -46, -44, -39, -29, -15, 4, 26},
        {-104, -99, -92, -83, -72, -58, -41, -23, -2, 22, 47},
        {-82, -80, -76, -71, -65, -58, -50, -40, -30, -18, -6},
        {-105, -96, -87, -79, -71, -63, -55, -48, -40, -33, -26},
    },
    {
        {-2, -7, -11, -13, -14, -14, -12, -10, -5, 0, 7},
        {-27, -2, 18, 32, 41, 44, 42, 34, 21, 2, -22},
        {7, 0, -6, -11, -15, -18, -20, -21, -21, -21, -19},
        {20, 2, -13, -25, -33, -38, -40, -39, -34, -26, -15},
        {12, 18, 19, 16, 8, -5, -22, -44, -71, -103, -139},
    },
    {
        {272, 66, -100, -226, -312, -359, -366, -333, -261, -149, 3},
        {-365, -328, -298, -276, -261, -253, -253, -259, -273, -295, -324},
        {-333, -255, -187, -128, -80, -42, -14, 4, 12, 10, -2},
        {0, 35, 56, 62, 55, 32, -5, -56, -121, -201, -296},
        {148, 75, 13, -37, -77, -106, -124, -130, -126, -110, -83},
    },
};

// By mode row and squads (2 to 6): pair weight, first-slot weight, last-slot weight.
constexpr std::int64_t deployment_table[3][5][3] = {
    {{-19, 49, 95}, {-12, 5, 31}, {0, 92, -23}, {11, 24, -30}, {5, 48, -49}},
    {{-20, 6, 63}, {3, 69, -18}, {3, 0, -18}, {5, 18, -65}, {1, -41, -12}},
    {{-205, 5, 75}, {-172, -154, 141}, {-29, -147, -110}, {42, 53, -625}, {-20, 53, -98}},
};

int mode_row(Mode mode) {
    const auto value = static_cast<std::size_t>(mode);
    engine::ensure(value < std::size(mode_rows), "a mode outside the five modes");
    return mode_rows[value];
}

std::size_t squad_column(std::size_t squads) {
    engine::ensure(squads >= 2 && squads <= max_squads, "an order for a squad count outside 2 to 6");
    return squads - 2;
}

// Each candidate's squad repeated count times, in list order.
std::vector<Team> expand(std::span<const Candidate> candidates) {
    std::vector<Team> out;
    for (const auto& c : candidates) out.insert(out.end(), c.count, c.squad);
    return out;
}

std::array<std::uint8_t, max_squads> totals_of(std::span<const Team> order) {
    std::array<std::uint8_t, max_squads> totals{};
    for (Team t : order) {
        engine::ensure(t < max_squads, "an order naming a squad above 5");
        ++totals[t];
    }
    return totals;
}

std::size_t with_slots(const std::array<std::uint8_t, max_squads>& totals) {
    return static_cast<std::size_t>(std::count_if(totals.begin(), totals.end(), [](auto t) { return t > 0; }));
}

// Stars cost more than the other bounds, so they are tried where they pay: with balances no
// more than `star_spread` times what the slots can move them by (farther out the tangent bound
// does the work), at nodes with at most `star_depth` slots placed (deeper, few slots are left
// and a star seldom adds to the packings), and, after `star_trial` tries, while at least one try
// in `star_rate` prunes.
constexpr std::int64_t star_spread = 4;
constexpr std::size_t star_depth = 10;
constexpr std::uint32_t star_trial = 64, star_rate = 6;

Cost square(std::int64_t v) {
    const std::uint64_t a = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    return Cost{a} * a;
}

// Least (c + w x)^2 over x in {-g, -g + 2, ..., g}, w >= 0; inverse is 1 / (2 w). The reciprocal
// only finds the neighbourhood of the best x: the answer is chosen among exact integer values.
Cost least_square(std::int64_t c, std::int64_t w, std::int64_t g, double inverse) {
    if (w == 0 || g == 0) return square(c);
    // x = 2y - g with y in 0..g: minimise |d + 2 w y|, smallest near y = -d / (2 w).
    const std::int64_t d = c - w * g;
    const std::int64_t step = 2 * w;
    const double near = -static_cast<double>(d) * inverse;
    const std::int64_t y = near <= 0 ? 0 : near >= static_cast<double>(g) ? g : static_cast<std::int64_t>(near);
    // The reciprocal is far closer than half a step, so y or y + 1 is the best.
    const std::int64_t a = d + step * y;
    if (y == g) return square(a);
    const std::int64_t b = a + step;
    return square(std::min(a < 0 ? -a : a, b < 0 ? -b : b));
}

}  // namespace

std::int64_t pair_weight(const Weights& weights, unsigned a, unsigned b) {
    const unsigned lo = std::min(a, b), hi = std::max(a, b);
    engine::ensure(lo >= 1 && hi <= 3, "a pair weight for a slot count outside 1 to 3");
    return weights[lo + hi * (hi - 1) / 2 - 1];
}

Weights round_weights(Mode mode, std::size_t squads, std::size_t active, std::uint32_t round) {
    const int row = mode_row(mode);
    const std::size_t s = squad_column(squads);
    engine::ensure(active >= 2 && active <= squads, "round weights for fewer than two squads with slots");
    const std::size_t r = std::clamp<std::uint32_t>(round, 1, 11) - 1;
    const std::int64_t scale = round_scale[row][s][r];
    Weights w{};
    for (std::size_t k = 0; k < 6; ++k) w[k] = scale * pair_weights[active - 2][k] / 1000;
    w[6] = first_slot_weights[row][s][r];
    w[7] = last_slot_weights[row][s][r];
    return w;
}

Weights deployment_weights(Mode mode, std::size_t squads) {
    const auto& d = deployment_table[mode_row(mode)][squad_column(squads)];
    return {d[0], d[0], d[0], d[0], d[0], d[0], d[1], d[2]};
}

OrderBalance OrderBalance::make(std::size_t squads) {
    return {std::vector<std::int32_t>(squads * (squads - (squads > 0)) / 2, 0), squads};
}

std::expected<OrderBalance, std::string> OrderBalance::from_pairs(std::size_t squads,
                                                                  std::vector<std::int32_t> values) {
    // A larger count would make a balance no order can use; refused before it sizes anything.
    if (squads > max_squads) return std::unexpected(fmt::format("{} squads is out of range for an order balance", squads));
    const std::size_t expected = squads * (squads - (squads > 0)) / 2;
    if (values.empty()) return make(squads);
    if (values.size() != expected)
        return std::unexpected(fmt::format("{} order balance pairs for {} squads", values.size(), squads));
    return OrderBalance{std::move(values), squads};
}

std::size_t OrderBalance::index(Team lo, Team hi) const {
    engine::ensure(lo < hi && hi < squads, "an order balance pair outside the match's squads");
    return (hi - lo - 1) + lo * (2 * squads - lo - 1) / 2;
}

std::int64_t OrderBalance::toward(Team a, Team b) const {
    const std::int64_t v = pairs.at(index(std::min(a, b), std::max(a, b)));
    return a < b ? v : -v;
}

std::vector<Team> OrderBalance::order(std::span<const Candidate> candidates, Mode mode, std::uint32_t round) const {
    const auto active = static_cast<std::size_t>(
        std::count_if(candidates.begin(), candidates.end(), [](const Candidate& c) { return c.count > 0; }));
    if (active < 2) return expand(candidates);
    return search(candidates, round_weights(mode, squads, active, round));
}

void OrderBalance::record(std::span<const Team> order, Mode mode, std::uint32_t round) {
    const auto totals = totals_of(order);
    const std::size_t active = with_slots(totals);
    if (active < 2) return;
    add(order, totals, round_weights(mode, squads, active, round));
}

std::vector<Team> OrderBalance::deployment(std::span<const Team> squad_list, Mode mode) const {
    std::vector<Candidate> candidates;
    for (Team t : squad_list) candidates.push_back({t, 3});
    return search(candidates, deployment_weights(mode, squads));
}

void OrderBalance::record_deployment(std::span<const Team> order, Mode mode) {
    add(order, totals_of(order), deployment_weights(mode, squads));
}

void OrderBalance::add(std::span<const Team> order, const std::array<std::uint8_t, max_squads>& totals,
                       const Weights& weights) {
    if (order.empty()) return;
    // Balances are 32-bit and wrap, as the server's do.
    auto change = [this](Team a, Team b, std::int64_t by) {
        auto& p = pairs.at(index(std::min(a, b), std::max(a, b)));
        p = static_cast<std::int32_t>(static_cast<std::uint32_t>(p) + static_cast<std::uint32_t>(by));
    };
    std::array<std::int64_t, max_squads> passed{};
    for (Team o : order) {
        engine::ensure(o < squads, "an order naming a squad outside the match");
        for (Team k = 0; k < squads; ++k) {
            if (k == o || passed[k] == 0) continue;
            const auto w = static_cast<std::int32_t>(pair_weight(weights, totals[o], totals[k]));
            const std::int64_t by = passed[k] * w;
            change(o, k, k > o ? by : -by);
        }
        ++passed[o];
    }
    auto end_term = [&](Team o, std::int64_t w) {
        for (Team k = 0; k < squads; ++k)
            if (k != o && totals[k] > 0) change(o, k, o < k ? w : -w);
    };
    end_term(order.front(), static_cast<std::int32_t>(weights[6]));
    end_term(order.back(), static_cast<std::int32_t>(weights[7]));
}

namespace {
std::array<std::int64_t, max_pairs> values_after(const Search& s, const std::vector<std::uint8_t>& order);
std::uint32_t move_deltas(const Search& s, const std::vector<std::uint8_t>& order, std::size_t i, std::size_t to,
                          std::array<std::int64_t, max_pairs>& by);
std::int64_t move_change(const Search& s, const std::array<std::int64_t, max_pairs>& values,
                         const std::vector<std::uint8_t>& order, std::size_t i, std::size_t to);
void move_changes(const Search& s, const std::array<std::int64_t, max_pairs>& values,
                  const std::vector<std::uint8_t>& order, std::size_t i, std::array<std::int64_t, 3 * max_squads + 1>& change);

// Improves an order by swapping neighbours and then by moving any one slot anywhere, while that
// makes it cheaper; returns its cost.
Cost improve(const Search& s, std::vector<std::uint8_t>& order) {
    auto values = values_after(s, order);
    auto take = [&](std::size_t i, std::size_t to) {
        std::array<std::int64_t, max_pairs> by{};
        move_deltas(s, order, i, to, by);
        for (std::size_t p = 0; p < max_pairs; ++p) values[p] += by[p];
        const std::uint8_t a = order[i];
        order.erase(order.begin() + static_cast<std::ptrdiff_t>(i));
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(to > i ? to - 1 : to), a);
    };
    std::size_t from = 0;
    for (bool improved = true; improved;) {
        improved = false;
        for (std::size_t i = 0; i + 1 < order.size(); ++i) {
            const std::size_t a = order[i], b = order[i + 1];
            if (a == b) continue;
            // Away from the ends a swap of neighbours moves only their own pair, by 2 w.
            std::int64_t change;
            if (i > 0 && i + 2 < order.size()) {
                const std::size_t p = s.pair_at[a][b];
                const std::int64_t by = (a < b ? 2 : -2) * s.weight[p];
                change = by * (2 * values[p] + by);
            } else {
                change = move_change(s, values, order, i, i + 2);
            }
            if (change >= 0) continue;
            take(i, i + 2);
            improved = true;
        }
        if (improved) continue;
        // Then the slot at i moved just before the one at `to` (or to the end), neighbours
        // left out. Each round goes on from the slot last moved.
        const std::size_t length = order.size();
        std::array<std::int64_t, 3 * max_squads + 1> change{};
        for (std::size_t step = 0; step < length && !improved; ++step) {
            const std::size_t i = (from + step) % length;
            move_changes(s, values, order, i, change);
            for (std::size_t to = 0; to <= length && !improved; ++to) {
                if (to == i || to == i + 1 || to + 1 == i || change[to] >= 0) continue;
                take(i, to);
                improved = true;
                from = i;
            }
        }
    }
    Cost total = 0;
    for (auto v : values) total += square(v);
    return total;
}

// The search over these candidates, from the balances and weights, before any order is tried.
Search prepared(const OrderBalance& balance, std::span<const Candidate> candidates, const Weights& weights) {
    Search s;
    s.n = candidates.size();
    std::size_t slots = 0;
    for (std::size_t i = 0; i < s.n; ++i) {
        engine::ensure(candidates[i].count <= 3, "an order search with more than three slots for a squad");
        engine::ensure(candidates[i].squad < balance.squads, "an order search naming a squad outside the match");
        s.count[i] = s.slots[i] = candidates[i].count;
        slots += candidates[i].count;
    }
    s.slots_but_last = slots - 1;
    s.first_weight = weights[6];
    s.last_weight = weights[7];
    for (std::size_t i = 0, stride = 1; i < s.n; stride *= static_cast<std::size_t>(s.slots[i] + 1), ++i)
        s.stride[i] = stride;
    for (std::size_t j = 0; j < s.n; ++j)
        for (std::size_t k = j + 1; k < s.n; ++k) {
            const std::size_t p = s.pair_index(j, k);
            s.balance[p] = balance.toward(candidates[j].squad, candidates[k].squad);
            s.weight[p] = pair_weight(weights, candidates[j].count, candidates[k].count);
            s.abs_weight[p] = s.weight[p] < 0 ? -s.weight[p] : s.weight[p];
            s.inverse[p] = s.abs_weight[p] == 0 ? 0.0 : 1.0 / static_cast<double>(2 * s.abs_weight[p]);
            s.pair_at[j][k] = s.pair_at[k][j] = static_cast<std::uint8_t>(p);
            s.first_of[p] = static_cast<std::uint8_t>(j);
            s.second_of[p] = static_cast<std::uint8_t>(k);
        }
    s.path.reserve(slots);
    s.lowest.fill(-unlimited);
    s.highest.fill(unlimited);
    return s;
}

// Sets the order to beat (`best`, `best_cost`), the tangent bound's table around it and whether
// stars are tried.
void start_from_good_order(Search& s) {
    // A good order first: the order of least linear cost around the balances, improved. Its cost
    // is the one to beat, and the tangent bound is taken around it.
    s.tangent = s.balance;
    s.tabulate();
    std::vector<std::uint8_t> guess = s.linear_best();
    Cost guess_cost = improve(s, guess);
    // With balances small against what the slots can move them by, a linear cost says little
    // about the order. Orders that keep every pair near even are tried as well: the squads in a
    // row, then back, then in a row again, for the list order, its reverse and the order in
    // which the good order first names them.
    std::int64_t spread = 0, reach = 0;
    for (std::size_t p = 0; p < s.n * (s.n - 1) / 2; ++p) {
        spread += std::abs(s.balance[p]);
        reach += s.abs_weight[p] * s.count[s.first_of[p]] * s.count[s.second_of[p]];
    }
    s.stars = spread <= star_spread * reach;
    if (spread <= reach) {
        std::array<std::vector<std::uint8_t>, 3> rows;
        for (std::size_t i = 0; i < s.n; ++i) rows[0].push_back(static_cast<std::uint8_t>(i));
        rows[1].assign(rows[0].rbegin(), rows[0].rend());
        std::array<bool, max_squads> named{};
        for (auto i : guess)
            if (!named[i]) named[i] = true, rows[2].push_back(i);
        for (const auto& row : rows) {
            std::vector<std::uint8_t> order;
            std::array<int, max_squads> left = s.slots;
            for (std::size_t pass = 0; order.size() < guess.size(); ++pass)
                for (std::size_t m = 0; m < row.size(); ++m) {
                    const std::uint8_t i = row[pass % 2 == 0 ? m : row.size() - 1 - m];
                    if (left[i] > 0) --left[i], order.push_back(i);
                }
            if (const Cost c = improve(s, order); c < guess_cost) guess_cost = c, guess = std::move(order);
        }
    }
    // Where the good order moves no pair by more than a sixteenth of its balance, the table
    // around the balances serves the search about as well, and a new one is not worth its cost.
    const auto values = values_after(s, guess);
    bool near = true;
    for (std::size_t p = 0; p < s.n * (s.n - 1) / 2; ++p) near &= std::abs(values[p] - s.balance[p]) * 16 <= std::abs(s.balance[p]);
    if (!near) {
        s.touch(guess);
        s.tabulate();
    }
    // The order of least linear cost around the good order is another start; while it leads to
    // a cheaper order (three times at most: each costs a table), the tangent moves there.
    for (int again = 0; again < 3 && !near; ++again) {
        std::vector<std::uint8_t> other = s.linear_best();
        const Cost other_cost = improve(s, other);
        if (other_cost >= guess_cost) break;
        guess = std::move(other);
        guess_cost = other_cost;
        s.touch(guess);
        s.tabulate();
    }
    s.best_cost = guess_cost;
    s.best = guess;
}

// Searches every order, each candidate's slot taken as the last in turn.
void descend_from_each_last(Search& s) {
    // The good order's last squad is searched first: the answer is most often there, and an
    // earlier answer prunes more. Ties go by enumeration order whatever the order searched.
    std::array<std::size_t, max_squads> lasts{};
    for (std::size_t f = 0, at = 1; f < s.n; ++f) lasts[f == s.best.back() ? 0 : at++] = f;
    s.search_number = next_search();
    for (std::size_t q = 0; q < s.n; ++q) {
        const std::size_t f = lasts[q];
        s.last = f;
        for (std::size_t j = 0; j < s.n; ++j)
            for (std::size_t k = j + 1; k < s.n; ++k) {
                const std::size_t p = s.pair_index(j, k);
                s.start[p] = s.balance[p];
                // The last slot comes after every slot of the other squad.
                if (j == f) s.start[p] += s.last_weight + s.count[k] * s.weight[p];
                if (k == f) s.start[p] -= s.last_weight + s.count[j] * s.weight[p];
            }
        --s.count[f];
        s.descend();
        ++s.count[f];
    }
}

}  // namespace

std::vector<Team> OrderBalance::search(std::span<const Candidate> all, const Weights& weights) const {
    std::vector<Candidate> candidates;
    for (const auto& c : all)
        if (c.count > 0) candidates.push_back(c);
    if (candidates.size() < 2) return expand(candidates);
    engine::ensure(candidates.size() <= max_squads, "an order search over more than six squads");
    // Table weights are small; these limits keep every linear cost inside 64 bits.
    for (auto w : weights) engine::ensure(w > -(1 << 16) && w < (1 << 16), "an order weight out of range");

    Search s = prepared(*this, candidates, weights);

    // The search is a pure function of what it was just given, and the same searches come back
    // often (every new match deploys from an even balance), so the last few answers are kept.
    struct Recent {
        std::size_t n;
        std::array<int, max_squads> count;
        std::array<std::int64_t, max_pairs> balance;
        Weights weights;
        std::vector<std::uint8_t> best;
    };
    thread_local std::array<std::optional<Recent>, 8> recent;
    thread_local std::size_t next_recent = 0;
    auto as_teams = [&](const std::vector<std::uint8_t>& positions) {
        std::vector<Team> out;
        out.reserve(positions.size());
        for (auto i : positions) out.push_back(candidates[i].squad);
        return out;
    };
    for (const auto& r : recent)
        if (r && r->n == s.n && r->count == s.count && r->balance == s.balance && r->weights == weights) return as_teams(r->best);

    // The table's room is kept from one search to the next.
    thread_local std::vector<std::int64_t> room;
    s.to_go = std::move(room);
    start_from_good_order(s);

    descend_from_each_last(s);

    room = std::move(s.to_go);
    recent[next_recent] = Recent{s.n, s.count, s.balance, weights, s.best};
    next_recent = (next_recent + 1) % recent.size();
    return as_teams(s.best);
}

std::size_t Search::pair_index(std::size_t j, std::size_t k) const {
    // Pairs in the order (0,1), (0,2), ..., (1,2), ... for n candidates.
    return (k - j - 1) + j * (2 * n - j - 1) / 2;
}

Cost Search::bound() const {
    const std::size_t remaining = slots_but_last - path.size();
    const std::size_t head = path.empty() ? n : path.front();
    Cost total = 0;
    for (std::size_t p = 0; p < n * (n - 1) / 2; ++p) {
        const std::size_t j = first_of[p], k = second_of[p];
        const std::int64_t gj = count[j] - used[j], gk = count[k] - used[k];
        const std::int64_t base = start[p] + weight[p] * (precedence[p] + gj * used[k] - gk * used[j]);
        const std::int64_t aw = abs_weight[p], g = gj * gk;
        const double inv = inverse[p];
        Cost least;
        if (head != n) {
            const std::int64_t t = head == j ? first_weight : head == k ? -first_weight : 0;
            least = least_square(base + t, aw, g, inv);
        } else {
            least = ~Cost{0};
            if (gj > 0) least = std::min(least, least_square(base + first_weight, aw, g, inv));
            if (gk > 0) least = std::min(least, least_square(base - first_weight, aw, g, inv));
            if (static_cast<std::size_t>(gj + gk) < remaining) least = std::min(least, least_square(base, aw, g, inv));
        }
        total += least;
    }
    return total;
}

std::int64_t Search::pair_base(std::size_t p) const {
    const std::size_t j = first_of[p], k = second_of[p], head = path.front();
    const std::int64_t gj = count[j] - used[j], gk = count[k] - used[k];
    const std::int64_t t = head == j ? first_weight : head == k ? -first_weight : 0;
    return start[p] + t + weight[p] * (precedence[p] + gj * used[k] - gk * used[j]);
}


namespace {

// Calls f(p, k) for every pair when `whole`; otherwise for the pairs of candidate i with each
// candidate k that still has slots to place, the only pairs a slot of i moves.
template <typename F>
void each_moved_pair(const Search& s, std::size_t i, bool whole, F&& f) {
    if (whole) {
        for (std::size_t p = 0; p < s.n * (s.n - 1) / 2; ++p) f(p, i);
        return;
    }
    for (std::size_t k = 0; k < s.n; ++k)
        if (k != i && s.used[k] != s.count[k]) f(static_cast<std::size_t>(s.pair_at[i][k]), k);
}

}  // namespace

void Search::refresh(std::size_t i) {
    // The first slot moves every pair; any later slot only the pairs of its own squad with a
    // squad that still has slots to place (otherwise the pair's value is already settled).
    rise.fill(0);
    if (path.size() == 1) {
        part_total = 0;
        for (std::size_t p = 0; p < n * (n - 1) / 2; ++p) {
            const std::int64_t g = (count[first_of[p]] - used[first_of[p]]) * (count[second_of[p]] - used[second_of[p]]);
            bases[p] = pair_base(p);
            part[p] = least_square(bases[p], abs_weight[p], g, inverse[p]);
            part_total += part[p];
        }
        return;
    }
    const std::int64_t gi = count[i] - used[i];
    for (std::size_t k = 0; k < n; ++k) {
        if (k == i || used[k] == count[k]) continue;
        const std::size_t p = pair_at[i][k];
        const std::int64_t gk = count[k] - used[k];
        // A slot of i placed now goes before every slot of k left, which moves the base by w for
        // each.
        bases[p] += (i < k ? -weight[p] : weight[p]) * gk;
        const Cost was = part[p];
        part[p] = least_square(bases[p], abs_weight[p], gi * gk, inverse[p]);
        part_total += part[p] - was;
        rise[k] = static_cast<std::uint64_t>(part[p] - was);
    }
}

void Search::refresh_near(std::size_t i) {
    // Only the pairs `refresh` moved, unless the tangent points have moved since the parent's.
    const bool whole = path.size() == 1 || near_version != tangent_version;
    near_version = tangent_version;
    if (whole) near_total = 0;
    each_moved_pair(*this, i, whole, [&](std::size_t p, std::size_t) {
        const std::int64_t g = (count[first_of[p]] - used[first_of[p]]) * (count[second_of[p]] - used[second_of[p]]);
        const Cost was = whole ? 0 : near[p];
        near[p] = least_square(bases[p] - tangent[p], abs_weight[p], g, inverse[p]);
        near_total += near[p] - was;
    });
}

Wide Search::tangent_bound() const {
    // Before the first slot the table holds the first-slot term itself.
    return Wide{to_go[state]} + tangent_fixed[path.empty() ? n : path.front()] + tangent_moving;
}

namespace {

// Per candidate i and other candidate k: what placing a slot of i costs per placed slot of k;
// and what taking the first or the last slot costs i.
struct Linear {
    std::array<std::array<std::int64_t, max_squads>, max_squads> per{};
    std::array<std::int64_t, max_squads> first{}, last{};
};

Linear linear_terms(const Search& s) {
    Linear l;
    for (std::size_t j = 0; j < s.n; ++j)
        for (std::size_t k = j + 1; k < s.n; ++k) {
            const std::size_t p = s.pair_index(j, k);
            const std::int64_t slope = 2 * s.tangent[p];
            l.per[j][k] = slope * s.weight[p];
            l.per[k][j] = -slope * s.weight[p];
            l.first[j] += slope * s.first_weight;
            l.first[k] -= slope * s.first_weight;
            l.last[j] += slope * s.last_weight;
            l.last[k] -= slope * s.last_weight;
        }
    return l;
}

}  // namespace

void Search::tabulate() {
    since_tabulated = 0;
    ++tangent_version;
    const Linear l = linear_terms(*this);
    std::size_t size = 1;
    for (std::size_t i = 0; i < n; ++i) size *= static_cast<std::size_t>(slots[i] + 1);
    // Three more entries let a row be read four wide whatever the first candidate's count.
    to_go.resize(size + 3);
    std::fill(to_go.begin() + static_cast<std::ptrdiff_t>(size), to_go.end(), 0);
    const std::size_t full = size - 1;
    // A row of the table runs over the first candidate's used count, the others' fixed. Rows go
    // from the full sets down, so each entry reads only entries already filled: a step of any
    // candidate but the first leads to a later row, read whole; a step of the first to the next
    // entry of the same row. Placing a slot of i costs the sum over k of per[i][k] times k's
    // used count; `start` holds it at the row's start, the first candidate's count at 0.
    const auto top = static_cast<std::size_t>(slots[0]);
    std::array<int, max_squads> u = slots;
    std::array<std::int64_t, max_squads> start{};
    // By k, what one more used slot of k adds to each candidate's step.
    std::array<std::array<std::int64_t, max_squads>, max_squads> column{};
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 1; k < n; ++k) {
            start[i] += l.per[i][k] * u[k];
            column[k][i] = l.per[i][k];
        }
    constexpr std::int64_t none = std::numeric_limits<std::int64_t>::max();
    int left = 0;  // slots still to place of every candidate but the first
    std::uint32_t open = 0;  // candidates but the first with slots still to place
    for (std::size_t row = full - top;; row -= top + 1) {
        std::int64_t l0 = none, l1 = none, l2 = none, l3 = none;
        std::size_t single = 0;
        for (std::uint32_t bits = open; bits != 0; bits &= bits - 1) {
            const auto i = static_cast<std::size_t>(std::countr_zero(bits));
            single = i;
            const std::int64_t* after = &to_go[row + stride[i]];
            const std::int64_t step = start[i], by = l.per[i][0];
            l0 = std::min(l0, step + after[0]);
            l1 = std::min(l1, step + by + after[1]);
            l2 = std::min(l2, step + 2 * by + after[2]);
            l3 = std::min(l3, step + 3 * by + after[3]);
        }
        const std::array<std::int64_t, 4> least = {l0, l1, l2, l3};
        if (left >= 2) {
            // No entry of the row is near the end.
            to_go[row + top] = least[top];
            for (std::size_t u0 = top; u0-- > 0;) to_go[row + u0] = std::min(least[u0], start[0] + to_go[row + u0 + 1]);
        } else {
            for (std::size_t u0 = top + 1; u0-- > 0;) {
                const std::size_t idx = row + u0;
                const std::size_t rest = static_cast<std::size_t>(left) + top - u0;
                if (rest == 0) {
                    to_go[idx] = 0;
                } else if (rest == 1) {
                    // The last slot: the full set has nothing to go.
                    to_go[idx] = u0 < top ? start[0] + l.last[0]
                                          : start[single] + l.per[single][0] * static_cast<std::int64_t>(top) + l.last[single];
                } else {
                    to_go[idx] = u0 < top ? std::min(least[u0], start[0] + to_go[idx + 1]) : least[u0];
                }
            }
        }
        if (row == 0) break;
        std::size_t d = 1;
        for (; u[d] == 0; ++d) {
            u[d] = slots[d];
            left -= slots[d];
            open &= ~(1u << d);
            for (std::size_t i = 0; i < max_squads; ++i) start[i] += column[d][i] * slots[d];
        }
        --u[d];
        ++left;
        open |= 1u << d;
        for (std::size_t i = 0; i < max_squads; ++i) start[i] -= column[d][i];
    }
    // Before the first slot the table holds the first-slot term itself.
    std::int64_t first = none;
    for (std::size_t i = 0; i < n; ++i) first = std::min(first, (full == stride[i] ? l.last[i] : to_go[stride[i]]) + l.first[i]);
    to_go[0] = first;
    // The placed slots' part of the linear cost: fixed per first squad, and a part that moves
    // with the precedence sums (kept up to date by `shift`).
    tangent_moving = 0;
    tangent_fixed.fill(0);
    for (std::size_t p = 0; p < n * (n - 1) / 2; ++p) {
        const std::size_t j = first_of[p], k = second_of[p];
        slope[p] = 2 * tangent[p] * weight[p];
        tangent_moving += slope[p] * precedence[p];
        for (std::size_t head = 0; head <= n; ++head) {
            const std::int64_t t = head == j ? first_weight : head == k ? -first_weight : 0;
            tangent_fixed[head] += Wide{2 * tangent[p]} * (balance[p] + t) - Wide{tangent[p]} * tangent[p];
        }
    }
}

std::vector<std::uint8_t> Search::linear_best() const {
    const Linear l = linear_terms(*this);
    std::size_t full = 0;
    for (std::size_t i = 0; i < n; ++i) full += static_cast<std::size_t>(slots[i]) * stride[i];
    std::array<int, max_squads> u{};
    std::vector<std::uint8_t> order;
    for (std::size_t idx = 0; idx != full;) {
        std::size_t pick = n;
        std::int64_t least = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (u[i] >= slots[i]) continue;
            const std::size_t next = idx + stride[i];
            std::int64_t v = to_go[next];
            for (std::size_t k = 0; k < n; ++k) v += l.per[i][k] * u[k];
            if (idx == 0) v += l.first[i];
            if (next == full) v += l.last[i];
            if (pick == n || v < least) pick = i, least = v;
        }
        order.push_back(static_cast<std::uint8_t>(pick));
        ++u[pick];
        idx += stride[pick];
    }
    return order;
}

namespace {

// The balance every candidate pair would have after the order.
std::array<std::int64_t, max_pairs> values_after(const Search& s, const std::vector<std::uint8_t>& order) {
    std::array<std::int64_t, max_pairs> v{};
    std::array<std::int64_t, max_squads> seen{};
    for (auto i : order) {
        for (std::size_t k = 0; k < s.n; ++k) {
            if (k == i || seen[k] == 0) continue;
            // A slot of k came before this slot of i.
            if (i < k) v[s.pair_index(i, k)] += s.weight[s.pair_index(i, k)] * seen[k];
            else v[s.pair_index(k, i)] -= s.weight[s.pair_index(k, i)] * seen[k];
        }
        ++seen[i];
    }
    for (std::size_t j = 0; j < s.n; ++j)
        for (std::size_t k = j + 1; k < s.n; ++k) {
            const std::size_t p = s.pair_index(j, k);
            v[p] += s.balance[p];
            v[p] += order.front() == j ? s.first_weight : order.front() == k ? -s.first_weight : 0;
            v[p] += order.back() == j ? s.last_weight : order.back() == k ? -s.last_weight : 0;
        }
    return v;
}

// How the pairs' values change when the slot at i moves just before the one at `to` (or to the
// end): the moved squad's pairs move by 2 w for each slot of the other squad it passes, and at
// the ends the pairs of the squads that stop or start going first or last change too. Adds the
// changes to `by` and returns the pairs they touch, as bits.
std::uint32_t move_deltas(const Search& s, const std::vector<std::uint8_t>& order, std::size_t i, std::size_t to,
                          std::array<std::int64_t, max_pairs>& by) {
    const std::size_t a = order[i], length = order.size();
    const bool later = to > i;
    std::uint32_t moved = 0;
    std::array<std::int64_t, max_squads> passed{};
    for (std::size_t m = later ? i + 1 : to; m < (later ? to : i); ++m) ++passed[order[m]];
    for (std::size_t b = 0; b < s.n; ++b) {
        if (b == a || passed[b] == 0) continue;
        const std::size_t p = s.pair_at[a][b];
        // Getting behind a slot of b turns "a before b" into "b before a".
        by[p] += ((a < b) == later ? 2 : -2) * s.weight[p] * passed[b];
        moved |= 1u << p;
    }
    const std::size_t first = order.front(), last = order.back();
    const std::size_t new_first = to == 0 ? a : i == 0 ? order[1] : first;
    const std::size_t new_last = to == length ? a : i + 1 == length ? order[length - 2] : last;
    // A squad that starts or stops going first or last moves each of its pairs by that weight.
    auto end = [&](std::size_t squad, std::int64_t w) {
        for (std::size_t k = 0; k < s.n; ++k) {
            if (k == squad) continue;
            const std::size_t p = s.pair_at[squad][k];
            by[p] += squad < k ? w : -w;
            moved |= 1u << p;
        }
    };
    if (new_first != first) end(new_first, s.first_weight), end(first, -s.first_weight);
    if (new_last != last) end(new_last, s.last_weight), end(last, -s.last_weight);
    return moved;
}

// How the cost changes with that move. Balances are 32-bit and weights below 2^16, so a pair's
// value stays below 2^32 in size and its change below 2^21: each change of a square, by
// (2 v + by), fits 64 bits with room to sum.
std::int64_t move_change(const Search& s, const std::array<std::int64_t, max_pairs>& values,
                         const std::vector<std::uint8_t>& order, std::size_t i, std::size_t to) {
    std::array<std::int64_t, max_pairs> by{};
    std::uint32_t moved = move_deltas(s, order, i, to, by);
    std::int64_t change = 0;
    for (; moved != 0; moved &= moved - 1) {
        const auto p = static_cast<std::size_t>(std::countr_zero(moved));
        change += by[p] * (2 * values[p] + by[p]);
    }
    return change;
}

// move_change for every `to` at once (to = i and i + 1 left out): a sweep away from i passes
// one more slot at each step, which moves one pair of the moved squad.
void move_changes(const Search& s, const std::array<std::int64_t, max_pairs>& values,
                  const std::vector<std::uint8_t>& order, std::size_t i, std::array<std::int64_t, 3 * max_squads + 1>& change) {
    const std::size_t a = order[i], length = order.size(), pairs = s.n * (s.n - 1) / 2;
    const std::size_t first = order.front(), last = order.back();
    auto term = [&](std::size_t p, std::int64_t by) { return by * (2 * values[p] + by); };
    // A squad that starts or stops going first or last moves each of its pairs by that weight.
    auto end = [&](std::array<std::int64_t, max_pairs>& by, std::size_t squad, std::int64_t w) {
        for (std::size_t k = 0; k < s.n; ++k)
            if (k != squad) by[s.pair_at[squad][k]] += squad < k ? w : -w;
    };
    auto sum = [&](const std::array<std::int64_t, max_pairs>& by) {
        std::int64_t total = 0;
        for (std::size_t p = 0; p < pairs; ++p) total += term(p, by[p]);
        return total;
    };
    for (const bool later : {false, true}) {
        // The end that moves whatever the target: the first slot leaving, or the last.
        std::array<std::int64_t, max_pairs> by{};
        if (later && i == 0 && order[1] != first) end(by, order[1], s.first_weight), end(by, first, -s.first_weight);
        if (!later && i + 1 == length && order[length - 2] != last)
            end(by, order[length - 2], s.last_weight), end(by, last, -s.last_weight);
        std::int64_t total = sum(by);
        for (std::size_t to = later ? i + 2 : i; later ? to <= length : to-- > 0;) {
            const std::size_t b = order[later ? to - 1 : to];
            if (b != a) {
                const std::size_t p = s.pair_at[a][b];
                const std::int64_t was = term(p, by[p]);
                by[p] += ((a < b) == later ? 2 : -2) * s.weight[p];
                total += term(p, by[p]) - was;
            }
            // Taking the first or the last place moves the ends once more.
            const bool head = !later && to == 0 && a != first, tail = later && to == length && a != last;
            if (head || tail) {
                auto with = by;
                if (head) end(with, a, s.first_weight), end(with, first, -s.first_weight);
                if (tail) end(with, a, s.last_weight), end(with, last, -s.last_weight);
                change[to] = sum(with);
            } else {
                change[to] = total;
            }
            if (later) ++to;
        }
    }
}

}  // namespace

Cost Search::cost(const std::vector<std::uint8_t>& order) const {
    const auto v = values_after(*this, order);
    Cost total = 0;
    for (std::size_t p = 0; p < n * (n - 1) / 2; ++p) total += square(v[p]);
    return total;
}

void Search::touch(const std::vector<std::uint8_t>& order) { tangent = values_after(*this, order); }

bool Search::beaten(Cost b) const {
    if (b != best_cost) return b > best_cost;
    // An order of equal cost wins only if it comes first in enumeration order: by its last
    // squad, then by its sequence.
    if (last != best.back()) return last > best.back();
    return !std::lexicographical_compare(path.begin(), path.end(), best.begin(),
                                         best.begin() + static_cast<std::ptrdiff_t>(path.size())) &&
           !std::equal(path.begin(), path.end(), best.begin());
}

bool Search::swap_beats() const {
    // Moving the slot just placed back over the m slots before it changes only the pairs of its
    // squad with the squads it passes, by 2w for each slot passed. When every completion gains
    // by the move (or ties and the moved order comes first in enumeration), nothing below can be
    // the answer. The first slot stays put, since who goes first weighs on every pair.
    const std::size_t d = path.size();
    if (d < 3) return false;
    const std::size_t mover = path[d - 1];
    // Per squad passed: the range of the pair's final value, the change of one slot passed, how
    // many were passed and the most the cost changes by it. These stay far inside 64 bits.
    std::array<std::int64_t, max_squads> low{}, high{}, unit{}, passed{}, part{};
    std::int64_t change = 0;
    for (std::size_t m = 1; d - 1 - m >= 1; ++m) {
        const std::size_t b = path[d - 1 - m];
        if (b == mover) return false;  // it would only pass its own squad's slot
        if (passed[b] == 0) {
            const std::size_t j = std::min(mover, b), k = std::max(mover, b), p = pair_index(j, k);
            const std::int64_t gj = count[j] - used[j], gk = count[k] - used[k], w = weight[p];
            const std::int64_t centre = pair_base(p);
            const std::int64_t spread = (w < 0 ? -w : w) * gj * gk;
            low[b] = std::max(centre - spread, lowest[p]);
            high[b] = std::min(centre + spread, highest[p]);
            if (low[b] > high[b]) return true;  // no answer below
            // Getting ahead of a slot of the other squad turns one "k before j" into "j before
            // k" or the reverse.
            unit[b] = (mover == j ? -2 : 2) * w;
        }
        const std::int64_t dw = unit[b] * ++passed[b];
        const std::int64_t now = std::max(dw * (2 * low[b] + dw), dw * (2 * high[b] + dw));
        change += now - part[b];
        part[b] = now;
        if (change < 0 || (change == 0 && mover < b)) return true;
    }
    return false;
}

void Search::descend() {
    ++since_tabulated;
    // The tangent bound costs a table look-up, so it goes first.
    if (path.size() < slots_but_last) {
        const Wide t = tangent_bound();
        if (t >= 0 && beaten(static_cast<Cost>(t))) return;
    }
    if (swap_beats()) return;
    // From here on the node changes what its parent puts back.
    touched = true;
    if (!path.empty()) refresh(path.back());
    if (path.size() == slots_but_last) {
        // Every slot is placed: the pairs' bound is the exact cost.
        const Cost b = part_total;
        if (beaten(b)) return;
        const bool cheaper = b < best_cost;
        best_cost = b;
        best = path;
        best.push_back(static_cast<std::uint8_t>(last));
        // A cheaper order is a better place for the tangent, but a new table pays off only when
        // the search has run a while since the last one: moving it sooner gains no nodes.
        if (cheaper && since_tabulated >= 3000) {
            touch(best);
            tabulate();
        }
        return;
    }
    if (beaten(path.empty() ? bound() : part_total)) return;
    if (!path.empty()) {
        // The least triangle gain that would prune, found with the first packing that reaches it.
        const Cost need = best_cost - part_total + (beaten(best_cost) ? 0 : 1);
        if (path.size() >= 2) {
            // A triangle's least cost only rises as slots are placed, so the gains one slot up,
            // less what the new slot's pairs rose by, still bound it, with no triangle search.
            for (const auto& w : packings(n).with[path.back()]) {
                const std::uint64_t r = rise[w.other] + rise[w.third];
                auto& g = gain[w.triangle];
                g = g > r ? g - r : 0;
                if (g == 0) live &= ~(1u << w.triangle);
            }
            if (triangles_reach(need)) return;
        }
        refresh_triangles(path.back());
        if (triangles_reach(need)) return;
        // The tangent bound less what it gives away: each pair's square is its tangent line plus
        // its square distance from the tangent point, and the pair can come no nearer than its
        // remaining slots allow.
        refresh_near(path.back());
        const Wide t = tangent_bound() + static_cast<Wide>(near_total);
        if (t >= 0 && beaten(static_cast<Cost>(t))) return;
        if (stars && path.size() <= star_depth && (star_tries < star_trial || star_hits * star_rate >= star_tries)) {
            ++star_tries;
            if (star_reaches(need)) {
                ++star_hits;
                return;
            }
        }
    }
    const auto parts = part;
    const auto base_of = bases;
    const Cost parts_total = part_total;
    const auto gains = gain;
    const std::uint32_t lives = live;
    const auto nears = near;
    const Cost nears_total = near_total;
    const std::uint32_t nears_version = near_version;
    const auto precedences = precedence;
    std::int64_t moving = tangent_moving;
    std::uint32_t tables = tangent_version;
    for (std::size_t i = 0; i < n; ++i) {
        if (used[i] >= count[i]) continue;
        // The child's limits on its pair with the slot before can leave that pair no value it can
        // reach: then nothing below is the answer, and the child is not made. The pair's base
        // moves by w for each slot of b left, as in `refresh`.
        if (path.size() >= 2 && path.back() != i) {
            const std::size_t b = path.back(), p = pair_at[i][b];
            const std::int64_t w = weight[p], gb = count[b] - used[b], gi = count[i] - used[i] - 1;
            const std::int64_t centre = bases[p] + (i < b ? -w : w) * gb;
            const std::int64_t spread = (w < 0 ? -w : w) * gi * gb;
            const auto [low, high] = limits_after(i, b);
            if (std::max(centre - spread, low) > std::min(centre + spread, high)) {
                ++since_tabulated;
                continue;
            }
        }
        shift(i);
        ++used[i];
        state += stride[i];
        path.push_back(static_cast<std::uint8_t>(i));
        std::size_t limited = max_pairs;
        std::int64_t was_lowest = 0, was_highest = 0;
        const std::uint32_t was_sides = sides;
        if (const std::size_t d = path.size(); d >= 3 && path[d - 2] != i) {
            const std::size_t b = path[d - 2];
            limited = pair_at[i][b];
            was_lowest = lowest[limited];
            was_highest = highest[limited];
            std::tie(lowest[limited], highest[limited]) = limits_after(i, b);
            sides |= 1u << (2 * limited + (i < b ? 1 : 0));
        }
        touched = false;
        descend();
        const bool changed = touched;
        touched = true;
        if (limited != max_pairs) lowest[limited] = was_lowest, highest[limited] = was_highest;
        sides = was_sides;
        // A child cut off before its refresh changed none of these.
        if (changed) {
            part = parts;
            bases = base_of;
            part_total = parts_total;
            gain = gains;
            live = lives;
            near = nears;
            near_total = nears_total;
            near_version = nears_version;
        }
        path.pop_back();
        state -= stride[i];
        --used[i];
        precedence = precedences;
        // A table made below has new slopes: the placed slots' linear cost is redone with them.
        if (tables != tangent_version) {
            tables = tangent_version;
            moving = 0;
            for (std::size_t p = 0; p < n * (n - 1) / 2; ++p) moving += slope[p] * precedence[p];
        }
        tangent_moving = moving;
    }
}

std::pair<std::int64_t, std::int64_t> Search::limits_after(std::size_t i, std::size_t b) const {
    // Swapping the two slots changes their pair by dw: the answer gains nothing by it, so
    // dw (2 v + dw) >= 0 for its final value v, and > 0 where the swapped order comes first.
    const std::size_t p = pair_at[i][b];
    const std::int64_t dw = (i < b ? -2 : 2) * weight[p], strict = i < b ? 1 : 0;
    std::int64_t low = lowest[p], high = highest[p];
    if (dw > 0) low = std::max(low, -dw / 2 + strict);
    if (dw < 0) high = std::min(high, -dw / 2 - strict);
    return {low, high};
}

void Search::shift(std::size_t i) {
    std::int64_t moved = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (k == i || used[k] == 0) continue;
        const std::size_t p = pair_at[i][k];
        const std::int64_t change = i < k ? used[k] : -used[k];
        precedence[p] += change;
        moved += slope[p] * change;
    }
    tangent_moving += moved;
}

}  // namespace zorv_rules::command_order
