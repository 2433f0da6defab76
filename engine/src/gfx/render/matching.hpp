#pragma once
// Which quads of a frame were drawn the frame before, and where.

#include <cstddef>
#include <vector>

#include "gfx/render/stream.hpp"

namespace engine::render {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// How far two streams agree from their start, up to the first batch that differs from
// frame to frame.
Cursor agreement(const Stream& a, const Stream& b);
// The place in `s` before instance `k`.
Cursor cursor_at(const Stream& s, std::size_t k);
// A hash of the quad as drawn in its batch.
std::size_t quad_key(const Batch& b, const Instance& q);
// For each quad of `now`, its place in `before` when it is drawn there too, else kNone. The
// places rise with the quads: the quads found keep their order among themselves.
std::vector<std::size_t> match(const Stream& now, const Stream& before);

// Quads by their key, and in their order within a key: one sorted table, where a map of
// lists would allocate for every quad of every frame.
struct Keyed {
    std::size_t key, batch, instance;
    auto operator<=>(const Keyed&) const = default;
};
// Where the quads of `key` begin in the sorted table, or its end.
std::size_t keyed_first(const std::vector<Keyed>& keyed, std::size_t key);

}  // namespace engine::render
