#pragma once
// What the order search's files share.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "zorv_rules/command_order.hpp"

namespace zorv_rules::command_order {

// No limit on a pair's final value.
inline constexpr std::int64_t unlimited = std::numeric_limits<std::int64_t>::max();

// A new number for a search, so that nothing kept from an earlier one is read; when the numbers
// run out what was kept is dropped and they start again.
std::uint64_t next_search();

struct Triangle {
    std::array<std::uint8_t, 3> squad{};  // a < b < c
    std::array<std::uint8_t, 3> pair{};   // ab, ac, bc
};

// Every triangle of n candidates, and every maximal set of them sharing no pair, as bits; per
// candidate, the triangles it is in with their other two candidates; and each triangle by its
// candidates in any order.
struct Packings {
    std::vector<Triangle> triangles;
    // Each set's triangles, padded with 20 (whose gain stays 0) to four.
    std::vector<std::array<std::uint8_t, 4>> sets;
    struct With {
        std::uint8_t triangle, other, third;
    };
    std::array<std::vector<With>, max_squads> with;
    std::array<std::array<std::array<std::uint8_t, max_squads>, max_squads>, max_squads> at{};
};

// By the number of candidates; made once at start.
extern const std::array<Packings, max_squads + 1> packing_table;

inline const Packings& packings(std::size_t n) { return packing_table[n]; }

}  // namespace zorv_rules::command_order
