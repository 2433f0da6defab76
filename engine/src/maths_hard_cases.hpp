#pragma once
// Inputs whose double evaluation in maths.cpp rounds to the wrong float, with the correctly
// rounded result, keyed by |x| for sin and asin (odd) and cos (even); found by bench/maths/maths_exhaustive
// over every float input. exp and asin need none.

#include <array>
#include <cstdint>

namespace engine::maths {

struct HardCase {
    std::uint32_t in, out;  // bit patterns
};

inline constexpr std::array<HardCase, 1> kSinHard{{
    {0x46199998, 0xbeb1fa5d},  // 0x1.33333p+13 -> -0x1.63f4bap-2
}};
inline constexpr std::array<HardCase, 2> kCosHard{{
    {0x5f18b878, 0x3f7f14bb},  // 0x1.3170fp+63 -> 0x1.fe2976p-1
    {0x6115cb11, 0x3f78142f},  // 0x1.2b9622p+67 -> 0x1.f0285ep-1
}};
inline constexpr std::array<HardCase, 0> kExpHard{};
inline constexpr std::array<HardCase, 0> kAsinHard{};

}  // namespace engine::maths
