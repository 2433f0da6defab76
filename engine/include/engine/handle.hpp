#pragma once
// An asset's handle: a small comparable, copyable id (the empty handle names nothing). The
// stores and the kinds of asset are declared here for the headers that only name them; their
// definitions are in assets.hpp.

#include <compare>
#include <cstdint>

namespace engine {

template <class T>
struct Handle {
    std::uint32_t id = 0;  // 0 is the empty handle

    constexpr bool is_empty() const { return id == 0; }
    explicit constexpr operator bool() const { return id != 0; }
    friend constexpr bool operator==(Handle, Handle) = default;
    friend constexpr auto operator<=>(Handle, Handle) = default;
};

template <class T>
class Assets;
struct Image;
struct Font;
struct AudioSource;

}  // namespace engine
