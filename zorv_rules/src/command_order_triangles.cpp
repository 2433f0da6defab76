// The order search's bounds from squads taken three at a time: the triangles, their packings
// and the stars made of them.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>

#include "command_order_search.hpp"
#include "zorv_rules/command_order.hpp"

namespace zorv_rules::command_order {

namespace {

// Three squads a < b < c with ra, rb and rc slots left, interleaved every way: which values the
// pairs' x (slots of the later squad before the earlier one's, less the reverse) take together.
// x_ab and x_ac pick a row and column by (x + g) / 2; the bits are the x_bc that go with them.
struct Interleavings {
    std::array<int, 3> g{};  // ra rb, ra rc, rb rc
    std::array<std::array<std::uint16_t, 10>, 10> bc{};
};

void interleave(Interleavings& out, std::array<int, 3> left, std::array<int, 3> placed, std::array<int, 3> x) {
    if (left == std::array<int, 3>{}) {
        out.bc[(x[0] + out.g[0]) / 2][(x[1] + out.g[1]) / 2] |= static_cast<std::uint16_t>(1u << ((x[2] + out.g[2]) / 2));
        return;
    }
    // A slot of a comes after the b and c slots placed so far; b after a's and c's; c after both.
    const std::array<std::array<int, 3>, 3> moves = {{{placed[1], placed[2], 0},
                                                       {-placed[0], 0, placed[2]},
                                                       {0, -placed[0], -placed[1]}}};
    for (std::size_t i = 0; i < 3; ++i) {
        if (left[i] == 0) continue;
        auto l = left, p = placed, y = x;
        --l[i];
        ++p[i];
        for (std::size_t q = 0; q < 3; ++q) y[q] += moves[i][q];
        interleave(out, l, p, y);
    }
}

// Indexed by ra * 16 + rb * 4 + rc. Made once at start, so that reading it costs no check.
const std::array<Interleavings, 64> interleaving_table = [] {
    std::array<Interleavings, 64> t{};
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            for (int c = 0; c < 4; ++c) {
                auto& e = t[static_cast<std::size_t>(a * 16 + b * 4 + c)];
                e.g = {a * b, a * c, b * c};
                interleave(e, {a, b, c}, {}, {});
            }
    return t;
}();

const std::array<Interleavings, 64>& interleavings() { return interleaving_table; }

// By g, the least x and whether the side above it goes first: every x from 0 to g going outward
// from the least, one side and the other in turn.
using Rising = std::array<std::array<std::array<std::array<std::uint8_t, 10>, 2>, 10>, 10>;
const Rising rising_table = [] {
    Rising t{};
    for (int g = 0; g < 10; ++g)
        for (int centre = 0; centre <= g; ++centre)
            for (int right = 0; right < 2; ++right) {
                auto& out = t[static_cast<std::size_t>(g)][static_cast<std::size_t>(centre)][static_cast<std::size_t>(right)];
                out[0] = static_cast<std::uint8_t>(centre);
                int lo = centre - 1, hi = centre + 1;
                bool up = right == 1;
                for (int m = 1; m <= g; ++m, up = !up) {
                    const bool take_hi = hi <= g && (lo < 0 || up);
                    out[static_cast<std::size_t>(m)] = static_cast<std::uint8_t>(take_hi ? hi++ : lo--);
                }
            }
    return t;
}();

const Rising& rising_orders() { return rising_table; }

}  // namespace

const std::array<Packings, max_squads + 1> packing_table = [] {
    std::array<Packings, max_squads + 1> t{};
    for (std::size_t m = 3; m <= max_squads; ++m) {
        auto& pk = t[m];
        auto pair_of = [m](std::size_t j, std::size_t k) {
            return static_cast<std::uint8_t>((k - j - 1) + j * (2 * m - j - 1) / 2);
        };
        for (std::size_t a = 0; a < m; ++a)
            for (std::size_t b = a + 1; b < m; ++b)
                for (std::size_t c = b + 1; c < m; ++c)
                    pk.triangles.push_back({{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
                                             static_cast<std::uint8_t>(c)},
                                            {pair_of(a, b), pair_of(a, c), pair_of(b, c)}});
        for (std::size_t i = 0; i < pk.triangles.size(); ++i) {
            const auto& sq = pk.triangles[i].squad;
            for (std::size_t q = 0; q < 3; ++q) {
                pk.with[sq[q]].push_back({static_cast<std::uint8_t>(i), sq[(q + 1) % 3], sq[(q + 2) % 3]});
                pk.at[sq[q]][sq[(q + 1) % 3]][sq[(q + 2) % 3]] = static_cast<std::uint8_t>(i);
                pk.at[sq[q]][sq[(q + 2) % 3]][sq[(q + 1) % 3]] = static_cast<std::uint8_t>(i);
            }
        }
        auto edges = [&](std::size_t i) {
            const auto& tr = pk.triangles[i];
            return (1u << tr.pair[0]) | (1u << tr.pair[1]) | (1u << tr.pair[2]);
        };
        // Grow sets in triangle order; keep those no triangle can join.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> stack = {{0, 0}};
        while (!stack.empty()) {
            const auto [set, used] = stack.back();
            stack.pop_back();
            bool grown = false;
            const std::size_t from = set == 0 ? 0 : 32 - static_cast<std::size_t>(std::countl_zero(set));
            for (std::size_t i = from; i < pk.triangles.size(); ++i)
                if ((edges(i) & used) == 0) stack.push_back({set | (1u << i), used | edges(i)}), grown = true;
            if (grown) continue;
            bool maximal = true;
            for (std::size_t i = 0; i < pk.triangles.size() && maximal; ++i)
                if ((set >> i & 1) == 0 && (edges(i) & used) == 0) maximal = false;
            if (!maximal) continue;
            std::array<std::uint8_t, 4> quad = {20, 20, 20, 20};
            for (std::size_t q = 0, bits = set; bits != 0; bits &= bits - 1) quad[q++] = static_cast<std::uint8_t>(std::countr_zero(bits));
            pk.sets.push_back(quad);
        }
    }
    return t;
}();

namespace {

// Six candidates, read faster: every packing of four triangles has two with candidate 0, {0 x y}
// and {0 z w}, and two with the candidate e left, each with one of x and y and one of z and w;
// every packing of two is {0 x y} and the other three.
struct SixPackings {
    std::array<std::array<std::uint8_t, 6>, 15> four{};  // 0xy, 0zw, exz, eyw, exw, eyz
    std::array<std::array<std::uint8_t, 2>, 10> two{};
};

const SixPackings six_packings = [] {
    SixPackings out;
    const auto& at = packing_table[6].at;
    std::size_t q = 0;
    for (std::size_t e = 1; e < 6; ++e) {
        std::array<std::size_t, 4> r{};
        for (std::size_t k = 1, m = 0; k < 6; ++k)
            if (k != e) r[m++] = k;
        const std::array<std::array<std::size_t, 4>, 3> splits = {
            {{r[0], r[1], r[2], r[3]}, {r[0], r[2], r[1], r[3]}, {r[0], r[3], r[1], r[2]}}};
        for (const auto& [x, y, z, w] : splits)
            out.four[q++] = {at[0][x][y], at[0][z][w], at[e][x][z], at[e][y][w], at[e][x][w], at[e][y][z]};
    }
    q = 0;
    for (std::size_t x = 1; x < 6; ++x)
        for (std::size_t y = x + 1; y < 6; ++y) {
            std::array<std::size_t, 3> o{};
            for (std::size_t k = 1, m = 0; k < 6; ++k)
                if (k != x && k != y) o[m++] = k;
            out.two[q++] = {at[0][x][y], at[o[0]][o[1]][o[2]]};
        }
    return out;
}();

}  // namespace

void Search::curve(std::size_t p) {
    PairCurve& c = curves[p];
    const std::size_t j = first_of[p], k = second_of[p];
    const int g = (count[j] - used[j]) * (count[k] - used[k]);
    const std::int64_t base = bases[p], w = weight[p];
    // A curve only changes with its pair's base, counts and limits, so one still current is kept.
    if (c.g == g && c.base == base && c.lowest == lowest[p] && c.highest == highest[p]) return;
    c.g = static_cast<std::uint8_t>(g);
    c.base = base;
    c.lowest = lowest[p];
    c.highest = highest[p];
    c.start = base - w * g;
    c.step = 2 * w;
    c.least = 0;
    // The value is base - w g + 2 w i: the least is next to where that crosses zero. The
    // reciprocal only finds the neighbourhood; the walk settles it on exact values.
    std::size_t centre = 0;
    if (w != 0 && g > 0) {
        const double zero = -static_cast<double>(base - w * g) * inverse[p] * (w < 0 ? -1.0 : 1.0);
        centre = zero <= 0 ? 0 : zero >= static_cast<double>(g) ? static_cast<std::size_t>(g) : static_cast<std::size_t>(zero);
        while (centre > 0 && c.cost(centre - 1) <= c.cost(centre)) --centre;
        while (centre < static_cast<std::size_t>(g) && c.cost(centre + 1) < c.cost(centre)) ++centre;
    }
    // Costs grow with the distance from the zero, so the x in order of rising cost alternate
    // outward from the least, starting on the side of the cheaper neighbour.
    const bool right = centre > 0 && centre < static_cast<std::size_t>(g) && c.cost(centre + 1) < c.cost(centre - 1);
    c.least = c.cost(centre);
    c.centre = static_cast<std::uint8_t>(centre);
    c.rising = rising_orders()[static_cast<std::size_t>(g)][centre][right].data();
    c.allowed = (2u << g) - 1;
    if (lowest[p] == -unlimited && highest[p] == unlimited) return;
    // The x outside the limits are left out where the curve is read, which keeps the rest in
    // order.
    std::uint32_t allowed = 0;
    for (std::size_t i = 0; i <= static_cast<std::size_t>(g); ++i) {
        const std::int64_t v = c.start + c.step * static_cast<std::int64_t>(i);
        allowed |= static_cast<std::uint32_t>(v >= lowest[p] && v <= highest[p]) << i;
    }
    c.allowed = allowed;
}

std::uint64_t Search::triangle_cost(std::size_t t) const {
    const Triangle& tr = packings(n).triangles[t];
    std::array<int, 3> r{};
    for (std::size_t q = 0; q < 3; ++q) r[q] = count[tr.squad[q]] - used[tr.squad[q]];
    // With a squad done, at most one pair still moves and its own bound is exact.
    if (r[0] == 0 || r[1] == 0 || r[2] == 0) return 0;
    const Interleavings& ways = interleavings()[static_cast<std::size_t>(r[0] * 16 + r[1] * 4 + r[2])];
    // Curves give each cost less the pair's least, so the least sum over the allowed x is the
    // gain itself; three such costs stay below 2^64.
    const PairCurve &ab = curves[tr.pair[0]], &ac = curves[tr.pair[1]], &bc = curves[tr.pair[2]];
    // A pair with no value inside its limits leaves no answer below.
    if (ab.allowed == 0 || ac.allowed == 0 || bc.allowed == 0) return ~std::uint64_t{0};
    const std::size_t centre = bc.centre;
    const std::uint32_t below = (2u << centre) - 1;
    std::uint64_t best = ~std::uint64_t{0};
    for (std::size_t m1 = 0; m1 <= ab.g; ++m1) {
        const std::size_t i1 = ab.rising[m1];
        if ((ab.allowed >> i1 & 1) == 0) continue;
        const std::uint64_t c1 = ab.cost(i1);
        if (c1 >= best) break;
        for (std::size_t m2 = 0; m2 <= ac.g; ++m2) {
            const std::size_t i2 = ac.rising[m2];
            if ((ac.allowed >> i2 & 1) == 0) continue;
            const std::uint64_t c12 = c1 + ac.cost(i2);
            if (c12 >= best) break;
            const std::uint32_t bits = ways.bc[i1][i2] & bc.allowed;
            if (bits == 0) continue;
            // Among the x_bc allowed here the best is the nearest on either side of the least.
            std::uint64_t c3 = ~std::uint64_t{0};
            if (const std::uint32_t l = bits & below; l != 0) c3 = bc.cost(static_cast<std::size_t>(31 - std::countl_zero(l)));
            if (const std::uint32_t h = bits >> centre; h != 0)
                c3 = std::min(c3, bc.cost(centre + static_cast<std::size_t>(std::countr_zero(h))));
            best = std::min(best, c12 + c3);
        }
    }
    return best;
}

namespace {

// A triangle's least cost is a function of few things: which triangle, whether the last slot's
// squad is in it, its squads' used counts, whether one of them went first, and its pairs'
// precedence sums and limits. The same ones come back often (a triangle's inputs depend only on
// how its own squads' slots interleave), so gains, and the stars' leaf messages below, are kept
// by those, in 64 bits below the search's number; the lowest two tell a gain (3) from a message
// over one of the triangle's pairs (0 to 2).
constexpr int key_bits = 39;
constexpr std::uint64_t last_search = (std::uint64_t{1} << (64 - key_bits)) - 1;
constexpr std::uint64_t whole = 3;
constexpr int memo_bits = 13, message_bits = 11;

struct Remembered {
    std::uint64_t key = 0;  // 0 for none: every key holds a search number of 1 or more
    std::uint64_t gain = 0;
};

using Row = std::array<std::uint64_t, 10>;

struct Message {
    std::uint64_t key = 0;
    Row least{};
};

thread_local std::array<Remembered, std::size_t{1} << memo_bits> remembered{};
thread_local std::array<Message, std::size_t{1} << message_bits> messages{};
thread_local std::uint64_t searches = 0;

}  // namespace

std::uint64_t next_search() {
    if (searches == last_search) {
        remembered.fill({});
        messages.fill({});
        searches = 0;
    }
    return ++searches;
}

namespace {

template <typename Table>
auto& place(Table& table, std::uint64_t key) {
    constexpr int bits = std::countr_zero(std::tuple_size_v<Table>);
    return table[(key * 0x9E3779B97F4A7C15ull) >> (64 - bits)];
}

// Triangle t's key, `code` giving each pair's precedence sum and which limits it has in 7 bits.
template <typename Code>
std::uint64_t key_of(const Search& s, std::size_t t, Code code) {
    const auto& tr = packings(s.n).triangles[t];
    const auto& sq = tr.squad;
    const std::size_t head = s.path.front(), last = s.last;
    std::uint64_t key = s.search_number << 3 | (sq[0] == last || sq[1] == last || sq[2] == last ? last : 7);
    key = key << 5 | t;
    key = key << 6 | static_cast<std::uint64_t>(s.used[sq[0]] << 4 | s.used[sq[1]] << 2 | s.used[sq[2]]);
    key = key << 2 | (head == sq[0] ? 1u : head == sq[1] ? 2u : head == sq[2] ? 3u : 0u);
    key = ((key << 7 | code(tr.pair[0])) << 7 | code(tr.pair[1])) << 7 | code(tr.pair[2]);
    return key << 2;
}

std::uint64_t pair_code(const Search& s, std::size_t p) {
    return static_cast<std::uint64_t>(s.precedence[p] + 16) << 2 | (s.sides >> (2 * p) & 3u);
}

}  // namespace

std::uint64_t Search::triangle_key(std::size_t t) const {
    return key_of(*this, t, [this](std::size_t p) { return pair_code(*this, p); });
}

void Search::refresh_triangles(std::size_t i) {
    // After the first slot only the triangles with i have moved; with a squad done a triangle
    // gains nothing.
    const Packings& pk = packings(n);
    std::uint32_t open = 0;
    for (std::size_t k = 0; k < n; ++k) open |= static_cast<std::uint32_t>(used[k] < count[k]) << k;
    std::array<std::uint8_t, 20> todo;
    std::size_t m = 0;
    auto take = [&](std::size_t t) {
        const auto& sq = pk.triangles[t].squad;
        if ((open >> sq[0] & open >> sq[1] & open >> sq[2] & 1) != 0) {
            todo[m++] = static_cast<std::uint8_t>(t);
        } else {
            gain[t] = 0;
            live &= ~(1u << t);
        }
    };
    if (path.size() > 1) {
        for (const auto& w : pk.with[i]) take(w.triangle);
    } else {
        for (std::size_t t = 0; t < pk.triangles.size(); ++t) take(t);
    }
    // Every key and place first, so that the reads overlap.
    std::array<std::uint64_t, max_pairs> code{};
    for (std::size_t p = 0; p < n * (n - 1) / 2; ++p) code[p] = pair_code(*this, p);
    std::array<std::uint64_t, 20> keys;
    std::array<Remembered*, 20> at;
    for (std::size_t q = 0; q < m; ++q) {
        keys[q] = key_of(*this, todo[q], [&](std::size_t p) { return code[p]; }) | whole;
        at[q] = &place(remembered, keys[q]);
    }
    for (std::size_t q = 0; q < m; ++q) {
        const std::size_t t = todo[q];
        Remembered& r = *at[q];
        if (r.key != keys[q]) {
            const auto& tr = pk.triangles[t];
            curve(tr.pair[0]);
            curve(tr.pair[1]);
            curve(tr.pair[2]);
            r = {keys[q], triangle_cost(t)};
        }
        gain[t] = r.gain;
        if (r.gain != 0) live |= 1u << t;
        else live &= ~(1u << t);
    }
}

bool Search::triangles_reach(Cost need) const {
    if (live == 0) return need == 0;
    // No packing holds more than every triangle.
    Cost all = 0;
    for (std::uint32_t bits = live; bits != 0; bits &= bits - 1) all += gain[static_cast<std::size_t>(std::countr_zero(bits))];
    if (all < need) return false;
    // A triangle out of `live` gains nothing, so each set's sum reads its four gains as they are;
    // when all of them fit 64 bits, so does every sum.
    if (all <= std::numeric_limits<std::uint64_t>::max()) {
        const auto low = static_cast<std::uint64_t>(need);
        if (n == 6) {
            const auto& g = gain;
            for (const auto& c : six_packings.four)
                if (g[c[0]] + g[c[1]] + std::max(g[c[2]] + g[c[3]], g[c[4]] + g[c[5]]) >= low) return true;
            for (const auto& c : six_packings.two)
                if (g[c[0]] + g[c[1]] >= low) return true;
            return false;
        }
        for (const auto& set : packings(n).sets)
            if (gain[set[0]] + gain[set[1]] + gain[set[2]] + gain[set[3]] >= low) return true;
        return false;
    }
    for (const auto& set : packings(n).sets)
        if (Cost{gain[set[0]]} + gain[set[1]] + gain[set[2]] + gain[set[3]] >= need) return true;
    return false;
}

namespace {

// Costs of the star below: an x outside its pair's limits costs `barred` (a finite cost only
// weakens the bound), and a pair whose costs reach above `too_big` leaves the star out. A root
// pair then sums at most seven such costs, and the root's three stay inside 64 bits.
constexpr std::uint64_t barred = std::uint64_t{1} << 59;
constexpr std::uint64_t too_big = std::uint64_t{1} << 58;

// Per value of one of a triangle's pairs (`keep`: ab, ac or bc), the least of the other two
// pairs' costs over the triangle's interleavings with that value.
template <int keep>
void least_by(const Interleavings& ways, const Row& ab, const Row& ac, const Row& bc, Row& out) {
    out.fill(~std::uint64_t{0});
    for (int i1 = 0; i1 <= ways.g[0]; ++i1)
        for (int i2 = 0; i2 <= ways.g[1]; ++i2) {
            std::uint32_t bits = ways.bc[i1][i2];
            if (bits == 0) continue;
            if constexpr (keep == 2) {
                const std::uint64_t c = ab[i1] + ac[i2];
                for (; bits != 0; bits &= bits - 1) {
                    const auto i3 = static_cast<std::size_t>(std::countr_zero(bits));
                    out[i3] = std::min(out[i3], c);
                }
            } else {
                std::uint64_t c3 = ~std::uint64_t{0};
                for (; bits != 0; bits &= bits - 1) c3 = std::min(c3, bc[static_cast<std::size_t>(std::countr_zero(bits))]);
                if constexpr (keep == 0) out[static_cast<std::size_t>(i1)] = std::min(out[static_cast<std::size_t>(i1)], ac[static_cast<std::size_t>(i2)] + c3);
                else out[static_cast<std::size_t>(i2)] = std::min(out[static_cast<std::size_t>(i2)], ab[static_cast<std::size_t>(i1)] + c3);
            }
        }
}

}  // namespace

bool Search::star_reaches(Cost need) {
    if (live == 0) return false;
    const Packings& pk = packings(n);
    // The root is the triangle that gains most.
    std::size_t root = 0;
    for (std::uint32_t bits = live; bits != 0; bits &= bits - 1) {
        const auto t = static_cast<std::size_t>(std::countr_zero(bits));
        if (gain[t] > gain[root]) root = t;
    }
    auto ways_of = [&](std::size_t t) -> const Interleavings& {
        const auto& sq = pk.triangles[t].squad;
        return interleavings()[static_cast<std::size_t>((count[sq[0]] - used[sq[0]]) * 16 + (count[sq[1]] - used[sq[1]]) * 4 +
                                                        (count[sq[2]] - used[sq[2]]))];
    };
    // A pair's costs by x, less its least.
    std::array<Row, max_pairs> costs;
    auto costs_of = [&](std::size_t p) -> const Row* {
        curve(p);
        const PairCurve& c = curves[p];
        if (c.cost(0) > too_big || c.cost(c.g) > too_big) return nullptr;
        for (std::size_t x = 0; x <= c.g; ++x) costs[p][x] = (c.allowed >> x & 1) ? c.cost(x) : barred;
        return &costs[p];
    };
    const Triangle& r = pk.triangles[root];
    std::array<Row, 3> u;
    for (std::size_t q = 0; q < 3; ++q) {
        const Row* c = costs_of(r.pair[q]);
        if (c == nullptr) return false;
        u[q] = *c;
    }
    std::uint32_t covered = (1u << r.pair[0]) | (1u << r.pair[1]) | (1u << r.pair[2]);
    // Each other squad with slots left hangs a leaf on the root pair whose triangle with it gains
    // most: the leaf's two other pairs, at their least for each value of the shared pair, add to
    // that pair's costs.
    for (std::size_t x = 0; x < n; ++x) {
        if (x == r.squad[0] || x == r.squad[1] || x == r.squad[2] || used[x] == count[x]) continue;
        std::size_t side = 0, leaf = pk.at[r.squad[0]][r.squad[1]][x];
        for (std::size_t q = 1; q < 3; ++q) {
            const std::size_t t = q == 1 ? pk.at[r.squad[0]][r.squad[2]][x] : pk.at[r.squad[1]][r.squad[2]][x];
            if (gain[t] > gain[leaf]) side = q, leaf = t;
        }
        const Triangle& l = pk.triangles[leaf];
        const int keep = l.pair[0] == r.pair[side] ? 0 : l.pair[1] == r.pair[side] ? 1 : 2;
        const std::uint64_t key = triangle_key(leaf) | static_cast<std::uint64_t>(keep);
        Message& m = place(messages, key);
        if (m.key != key) {
            std::array<const Row*, 3> lu{};
            for (int q = 0; q < 3; ++q) {
                lu[q] = q == keep ? &u[side] : costs_of(l.pair[q]);
                if (lu[q] == nullptr) return false;
            }
            const Interleavings& ways = ways_of(leaf);
            if (keep == 0) least_by<0>(ways, *lu[0], *lu[1], *lu[2], m.least);
            else if (keep == 1) least_by<1>(ways, *lu[0], *lu[1], *lu[2], m.least);
            else least_by<2>(ways, *lu[0], *lu[1], *lu[2], m.least);
            m.key = key;
        }
        for (std::size_t i = 0; i <= curves[r.pair[side]].g; ++i) u[side][i] += m.least[i];
        covered |= (1u << l.pair[0]) | (1u << l.pair[1]) | (1u << l.pair[2]);
    }
    // The pairs the star leaves: the best packing of the triangles among them.
    std::array<std::uint8_t, 20> rest;
    std::size_t left = 0;
    for (std::uint32_t bits = live; bits != 0; bits &= bits - 1) {
        const auto t = static_cast<std::size_t>(std::countr_zero(bits));
        const auto& pair = pk.triangles[t].pair;
        if (((covered >> pair[0] | covered >> pair[1] | covered >> pair[2]) & 1) == 0) rest[left++] = static_cast<std::uint8_t>(t);
    }
    Cost more = 0;
    auto pack = [&](auto&& self, std::size_t from, std::uint32_t taken, Cost sum) -> void {
        more = std::max(more, sum);
        for (std::size_t z = from; z < left; ++z) {
            const auto& pair = pk.triangles[rest[z]].pair;
            const std::uint32_t edges = (1u << pair[0]) | (1u << pair[1]) | (1u << pair[2]);
            if ((edges & taken) == 0) self(self, z + 1, taken | edges, sum + gain[rest[z]]);
        }
    };
    pack(pack, 0, 0, 0);
    if (more >= need) return true;
    // The star reaches when no interleaving of the root comes under what is still needed.
    const Cost want = need - more;
    if (want > std::numeric_limits<std::uint64_t>::max()) return false;
    const auto target = static_cast<std::uint64_t>(want);
    const Interleavings& ways = ways_of(root);
    for (int i1 = 0; i1 <= ways.g[0]; ++i1)
        for (int i2 = 0; i2 <= ways.g[1]; ++i2) {
            const std::uint64_t c12 = u[0][static_cast<std::size_t>(i1)] + u[1][static_cast<std::size_t>(i2)];
            if (c12 >= target) continue;
            for (std::uint32_t bits = ways.bc[i1][i2]; bits != 0; bits &= bits - 1)
                if (c12 + u[2][static_cast<std::size_t>(std::countr_zero(bits))] < target) return false;
        }
    return true;
}

}  // namespace zorv_rules::command_order
