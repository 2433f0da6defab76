#pragma once
// How a unit moves while it attacks: keyframed poses and travel, and when its attack is
// released and heard. All constant data, keyed by the unit's animation identity.

#include <cstdint>
#include <span>

#include <zorv_rules/rules/catalogue.hpp>

namespace zorv_art::motion {

// One key of an attack pose: from `time` seconds on, the picture is moved `reach` along the
// reader's direction and scaled.
struct PoseKey {
    float time = 0, reach = 0, scale_x = 1, scale_y = 1;
    friend bool operator==(const PoseKey&, const PoseKey&) = default;
};

// One key of a unit moving during its attack: `progress` of its travel vector covered (an
// overshoot stays as it is), raised by `lift`, scaled.
struct TravelKey {
    float time = 0, progress = 0, lift = 0, scale_x = 1, scale_y = 1;
    friend bool operator==(const TravelKey&, const TravelKey&) = default;
};

inline constexpr std::uint8_t kPerformers = 51;

// The animation identity of a unit: robot kinds 0 to 38 keep their number, creature kind c
// is 39 + c. No value above 50 exists.
struct Performer {
    std::uint8_t value = 0;

    static Performer from(zorv_rules::rules::UnitKind kind);

    // The key in force t seconds into the attack: the last key whose time is at most t, so a
    // step function; before 0 or for NaN the first key.
    PoseKey pose_at(float t) const;
    TravelKey travel_at(float t) const;

    std::span<const PoseKey> poses() const;
    std::span<const TravelKey> travels() const;

    float release_seconds() const;  // from the attack's start to its release
    float sound_seconds() const;    // from the attack's start to its sound

    friend bool operator==(Performer, Performer) = default;
};

}  // namespace zorv_art::motion
