#pragma once
// The two team-colour palettes, looked up by the colour ids that travel in server records,
// and the Oklab helpers that find a colour standing apart from those already in use.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zorv_rules::palette {

struct NamedColor {
    std::string_view id;
    std::string_view label;
    std::array<float, 3> rgb{};  // sRGB components in 0..1
    friend bool operator==(const NamedColor&, const NamedColor&) = default;
};

inline constexpr std::array<NamedColor, 8> PRIMARY{{
    {"coral", "coral", {1.0f, 0.49f, 0.46f}},
    {"sky", "sky blue", {0.48f, 0.79f, 1.0f}},
    {"amber", "amber", {1.0f, 0.78f, 0.32f}},
    {"violet", "violet", {0.76f, 0.6f, 1.0f}},
    {"rose", "rose", {1.0f, 0.55f, 0.82f}},
    {"tangerine", "tangerine", {1.0f, 0.62f, 0.3f}},
    {"ice", "ice", {0.55f, 0.96f, 0.98f}},
    {"cobalt", "cobalt", {0.42f, 0.55f, 1.0f}},
}};

inline constexpr std::array<NamedColor, 8> SECONDARY{{
    {"mint", "mint", {0.62f, 0.95f, 0.55f}},
    {"orange", "orange", {1.0f, 0.62f, 0.25f}},
    {"lemon", "lemon", {1.0f, 0.94f, 0.4f}},
    {"cyan", "cyan", {0.35f, 0.92f, 1.0f}},
    {"magenta", "magenta", {1.0f, 0.4f, 0.9f}},
    {"white", "white", {0.98f, 0.98f, 0.96f}},
    {"crimson", "crimson", {0.95f, 0.28f, 0.32f}},
    {"lilac", "lilac", {0.82f, 0.7f, 1.0f}},
}};

using Rgb8 = std::array<std::uint8_t, 3>;

// One mid-tone of each map's ground, in map order (forest, volcanic, tundra, void).
inline constexpr std::array<Rgb8, 4> GROUND_COLORS{{
    {137, 188, 92}, {102, 95, 91}, {190, 200, 222}, {76, 70, 97}}};

// Exact, case-sensitive id lookups.
std::optional<NamedColor> primary(std::string_view id);
std::optional<NamedColor> secondary(std::string_view id);

using Oklab = std::array<double, 3>;  // L, a, b

// sRGB components in 0..1 to Oklab.
Oklab oklab(double red, double green, double blue);

// The admissible colour farthest from every taken colour (and never near a map's ground).
Rgb8 farthest(std::vector<Oklab> taken);

}  // namespace zorv_rules::palette
