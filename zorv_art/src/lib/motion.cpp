/*
 * Holds the timing of the attack animations: per performer a table of pose keys, a release time
 * and a table of travel keys, plus the lookups that turn a time in seconds into a key. A lookup
 * checks the performer's number, uses it to select a table, and step then returns the last key
 * reached; nothing is blended between keys. Tables and release times are matched by position
 * alone, so a new performer needs an entry at the same place in both lists. The data is constant,
 * so lookups can come in any order.
 */
#include "zorv_art/motion.hpp"

#include <bit>

#include <engine/check.hpp>

namespace zorv_art::motion {

namespace {

// A few key times are stored one float step off their written value; the timing of those
// attacks is pinned to the stored floats.
constexpr float below(float t) { return std::bit_cast<float>(std::bit_cast<std::uint32_t>(t) - 1u); }
// The counterpart upwards, for values from zero up. With step's "at or before" test, a time of
// exactly the written value does not reach such a key yet.
constexpr float above(float t) { return std::bit_cast<float>(std::bit_cast<std::uint32_t>(t) + 1u); }

// The first number is the key's time. The pose tables start and end with 0, 1, 1 in the other
// three, and as step holds the last key, a performer is back at rest from that time on. Times must
// ascend. Here t = 0.2 gives the key of 0.17, and the jump from -6 to 10 comes at 0.25, the
// release time of this performer.
constexpr PoseKey kPunchBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, -3, 1.04f, 0.94f},
    {0.17f, -6, 1.02f, 0.97f},
    {0.25f, 10, 1.08f, 0.96f},
    {0.34f, 13, 1.06f, 0.98f},
    {0.5f, 5, 1, 1},
    {0.58f, 0, 1, 1},
};
// Performer 24 uses this table too, so a change here moves both.
constexpr PoseKey kCannonBotPoses[] = {
    {0, 0, 1, 1},
    {0.1f, -1, 1.03f, 0.95f},
    {0.2f, -7, 0.95f, 1.05f},
    {0.28f, -4, 0.98f, 1.02f},
    {0.4f, -1, 1, 1},
    {0.5f, 0, 1, 1},
};
constexpr PoseKey kAirBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, 0, 1.05f, 1.05f},
    {0.16f, -2, 1.09f, 1.09f},
    {0.24f, -5, 0.94f, 1.02f},
    {0.32f, -2, 1, 1},
    {0.44f, 0, 1, 1},
};
// Shared with performer 29. Both release at 0.25, so that key has to keep its time for the two of
// them.
constexpr PoseKey kSwordBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, -4, 0.96f, 1.06f},
    {0.17f, -7, 0.94f, 1.08f},
    {0.25f, 12, 1.08f, 0.94f},
    {0.33f, 9, 1.04f, 0.97f},
    {0.5f, 3, 1, 1},
    {0.58f, 0, 1, 1},
};
// Shared with performer 28. The second number stays 0 throughout, and at the release key, 0.3,
// both of the last two rise above 1 together.
constexpr PoseKey kPushBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, 0, 1.06f, 0.94f},
    {0.17f, 0, 1.1f, 0.88f},
    {0.3f, 0, 1.16f, 1.12f},
    {0.38f, 0, 1.06f, 1.04f},
    {0.5f, 0, 1, 1},
};
// Shared with performer 25; both release at 0.22.
constexpr PoseKey kArtilleryBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, 0, 1.04f, 0.95f},
    {0.15f, 0, 1.07f, 0.91f},
    {0.22f, -2, 0.94f, 1.08f},
    {0.3f, -1, 1.06f, 0.92f},
    {0.4f, 0, 1.02f, 0.98f},
    {0.5f, 0, 1, 1},
};
// Shared with performer 30. The second number stays at 8 from 0.2 to 0.45 while the last two ease
// back towards 1.
constexpr PoseKey kShieldBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, -3, 0.97f, 1.04f},
    {0.2f, 8, 1.06f, 0.97f},
    {0.3f, 8, 1.04f, 0.98f},
    {0.45f, 3, 1, 1},
    {0.55f, 0, 1, 1},
};
constexpr PoseKey kNailBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, 1, 1.03f, 0.96f},
    {0.15f, 1, 1.04f, 0.95f},
    {0.2f, -6, 0.96f, 1.04f},
    {0.27f, -3, 0.99f, 1.01f},
    {0.36f, -1, 1, 1},
    {0.46f, 0, 1, 1},
};
constexpr PoseKey kSmokeBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, 0, 1.05f, 0.94f},
    {0.15f, 0, 1.08f, 0.9f},
    {0.22f, -2, 0.93f, 1.09f},
    {0.3f, -1, 1.06f, 0.93f},
    {0.38f, 1, 0.98f, 1.02f},
    {0.46f, 0, 1.01f, 0.99f},
    {0.54f, 0, 1, 1},
};
// From 0.22 to 0.54 the keys alternate between two poses, 6 and 5, giving a tremble that lasts
// after the release.
constexpr PoseKey kTorchBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, -2, 0.98f, 1.03f},
    {0.15f, 3, 1.03f, 0.98f},
    {0.22f, 6, 1.05f, 0.96f},
    {0.3f, 5, 1.03f, 0.98f},
    {0.38f, 6, 1.05f, 0.96f},
    {0.46f, 5, 1.03f, 0.98f},
    {0.54f, 2, 1, 1},
    {0.62f, 0, 1, 1},
};
// After the peak of 12 the second number swings through -3, 2 and -1 to 0, a settling wobble
// spelled out key by key.
constexpr PoseKey kSmackBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, -4, 0.95f, 1.07f},
    {0.16f, -7, 0.92f, 1.1f},
    {0.24f, 10, 1.1f, 0.92f},
    {0.3f, 12, 1.08f, 0.94f},
    {0.38f, -3, 0.97f, 1.04f},
    {0.46f, 2, 1.02f, 0.98f},
    {0.54f, -1, 0.99f, 1.01f},
    {0.62f, 0, 1, 1},
};
constexpr PoseKey kDaggerBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, -3, 1.03f, 0.96f},
    {0.17f, 14, 1.1f, 0.92f},
    {0.25f, 11, 1.06f, 0.95f},
    {0.33f, 2, 0.98f, 1.02f},
    {0.42f, -1, 1, 1},
    {0.5f, 0, 1, 1},
};
constexpr PoseKey kGrappleBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, 1, 1.04f, 0.95f},
    {0.2f, -5, 0.95f, 1.05f},
    {0.28f, -3, 0.98f, 1.02f},
    {0.44f, -1, 1.02f, 0.98f},
    {0.54f, -6, 0.94f, 1.06f},
    {0.66f, -4, 0.97f, 1.03f},
    {0.76f, -1, 1, 1},
    {0.84f, 0, 1, 1},
};
constexpr PoseKey kBoulderBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, -2, 1.05f, 0.93f},
    {0.16f, -5, 1.08f, 0.89f},
    {0.24f, -6, 1.04f, 0.94f},
    {0.3f, 7, 0.93f, 1.1f},
    {0.38f, 9, 0.96f, 1.05f},
    {0.46f, 3, 1.06f, 0.93f},
    {0.54f, 0, 1.02f, 0.98f},
    {0.62f, 0, 1, 1},
};
// Shared with performer 27. Small changes fill the time up to 0.36, where the second number drops
// to -8; that key is the release for both performers, the latest in the list.
constexpr PoseKey kLaserBotPoses[] = {
    {0, 0, 1, 1},
    {0.06f, 0, 1.02f, 0.97f},
    {0.14f, 1, 1.04f, 0.96f},
    {0.2f, 0, 1.03f, 0.97f},
    {0.25f, 1, 1.06f, 0.94f},
    {0.3f, -1, 1.05f, 0.95f},
    {0.36f, -8, 0.94f, 1.06f},
    {0.44f, -6, 0.96f, 1.04f},
    {0.52f, -7, 0.95f, 1.05f},
    {0.6f, -6, 0.96f, 1.04f},
    {0.7f, -2, 1, 1},
    {0.78f, 0, 1, 1},
};
constexpr PoseKey kFreezeBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, -3, 0.97f, 1.04f},
    {0.16f, -4, 0.96f, 1.05f},
    {0.22f, 7, 1.06f, 0.96f},
    {0.3f, 5, 1.04f, 0.97f},
    {0.38f, 6, 1.05f, 0.96f},
    {0.48f, 2, 1, 1},
    {0.56f, 0, 1, 1},
};
// From 0.16 to 0.6 the last two numbers switch between 0.94, 1.1 and 0.95, 1.08, then turn round
// to 1.08, 0.9 before coming to rest.
constexpr PoseKey kStormBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, 0, 0.97f, 1.05f},
    {0.16f, 0, 0.94f, 1.1f},
    {0.26f, 0, 0.95f, 1.08f},
    {0.34f, 0, 0.94f, 1.1f},
    {0.42f, 0, 0.95f, 1.08f},
    {0.5f, 0, 0.94f, 1.1f},
    {0.6f, 0, 1.08f, 0.9f},
    {0.68f, 0, 1.03f, 0.97f},
    {0.76f, 0, 1, 1},
};
constexpr PoseKey kFireballBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, 1, 1.05f, 0.95f},
    {0.16f, 2, 1.08f, 0.92f},
    {0.24f, -9, 0.92f, 1.08f},
    {0.32f, -6, 0.96f, 1.04f},
    {0.42f, -2, 1, 1},
    {0.52f, 0, 1, 1},
};
constexpr PoseKey kBerserkerBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, -4, 0.96f, 1.06f},
    {0.16f, -8, 0.93f, 1.1f},
    {0.24f, -9, 0.92f, 1.11f},
    {0.3f, 14, 1.12f, 0.88f},
    {0.38f, 13, 1.1f, 0.9f},
    {0.48f, 8, 1.04f, 0.96f},
    {0.58f, 3, 1, 1},
    {0.66f, 0, 1, 1},
};
// Shared with performer 26. From 0.14, the release, the keys alternate between 10 and 8 until 0.4.
constexpr PoseKey kTaserBotPoses[] = {
    {0, 0, 1, 1},
    {0.06f, -3, 0.97f, 1.03f},
    {0.14f, 10, 1.06f, 0.96f},
    {0.2f, 8, 1.05f, 0.97f},
    {0.26f, 10, 1.06f, 0.96f},
    {0.32f, 8, 1.05f, 0.97f},
    {0.4f, 2, 1, 1},
    {0.48f, 0, 1, 1},
};
constexpr PoseKey kCarePackageBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, 0, 1.04f, 0.96f},
    {0.2f, 0, 0.95f, 1.06f},
    {0.3f, 0, 1, 1},
    {0.4f, 0, 0.98f, 1.02f},
    {0.5f, 0, 1, 1},
};
constexpr PoseKey kLavaBombBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, 0, 1.05f, 0.94f},
    {0.15f, 0, 1.09f, 0.89f},
    {0.22f, -3, 0.92f, 1.1f},
    {0.3f, -1, 1.07f, 0.92f},
    {0.4f, 0, 1.02f, 0.98f},
    {0.5f, 0, 1, 1},
};
// At 0.34 and 0.4 only the second number changes, from 1 to -1, while the other two already stand
// at 1.
constexpr PoseKey kIceBombBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, 0, 1.04f, 0.95f},
    {0.15f, 0, 1.07f, 0.91f},
    {0.22f, -2, 0.94f, 1.08f},
    {0.28f, -1, 1.05f, 0.94f},
    {0.34f, 1, 1, 1},
    {0.4f, -1, 1, 1},
    {0.46f, 0, 1.01f, 0.99f},
    {0.54f, 0, 1, 1},
};
constexpr PoseKey kRamBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, -4, 1.04f, 0.94f},
    {0.17f, -7, 1.03f, 0.96f},
    {0.28f, 11, 1.1f, 0.94f},
    {0.36f, 14, 1.06f, 0.98f},
    {0.5f, 5, 1, 1},
    {0.58f, 0, 1, 1},
};
constexpr PoseKey kCrossbowBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, -1, 1.02f, 0.98f},
    {0.15f, -2, 1.03f, 0.97f},
    {0.2f, -4, 0.97f, 1.03f},
    {0.28f, -2, 0.99f, 1.01f},
    {0.38f, 0, 1, 1},
};
constexpr PoseKey kSniperBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, 0, 1.04f, 0.95f},
    {0.17f, 0, 1.05f, 0.94f},
    {0.34f, -8, 0.94f, 1.06f},
    {0.42f, -4, 0.98f, 1.02f},
    {0.52f, -1, 1, 1},
    {0.62f, 0, 1, 1},
};
constexpr PoseKey kDualCannonBotPoses[] = {
    {0, 0, 1, 1},
    {0.1f, 0, 1.05f, 0.94f},
    {0.22f, 0, 0.93f, 1.07f},
    {0.3f, 0, 1.03f, 0.97f},
    {0.4f, 0, 1, 1},
};
constexpr PoseKey kWindTunnelBotPoses[] = {
    {0, 0, 1, 1},
    {0.08f, 0, 1.04f, 0.96f},
    {0.16f, 0, 1.02f, 0.98f},
    {0.24f, 0, 1.05f, 0.95f},
    {0.3f, 0, 1.08f, 1.06f},
    {0.42f, 0, 1.02f, 1.01f},
    {0.56f, 0, 1, 1},
};
// The keys at 0.26 and 0.32 are equal, so the flattest pose, with the last number at 0.06, is held
// until 0.38. The release at 0.2 falls on the key just before it.
constexpr PoseKey kSwapBotPoses[] = {
    {0, 0, 1, 1},
    {0.06f, 3, 0.94f, 1.08f},
    {0.12f, 4, 0.9f, 1.12f},
    {0.2f, 2, 1.16f, 0.36f},
    {0.26f, 0, 1.24f, 0.06f},
    {0.32f, 0, 1.24f, 0.06f},
    {0.38f, 0, 0.9f, 1.16f},
    {0.44f, 0, 1.06f, 0.94f},
    {0.52f, 0, 1, 1},
};
// The release at 0.16 is the key with the highest second number, 9; the swing through to -9
// follows after it, at 0.3.
constexpr PoseKey kTossBotPoses[] = {
    {0, 0, 1, 1},
    {0.06f, 4, 1.04f, 0.95f},
    {0.16f, 9, 1.08f, 0.92f},
    {0.22f, 4, 0.96f, 1.06f},
    {0.26f, -4, 0.92f, 1.1f},
    {0.3f, -9, 0.94f, 1.08f},
    {0.38f, -5, 1.04f, 0.95f},
    {0.48f, 0, 1.06f, 0.95f},
    {0.58f, 0, 1, 1},
};
constexpr PoseKey kChainLightningBotPoses[] = {
    {0, 0, 1, 1},
    {0.06f, -2, 1.04f, 0.94f},
    {0.12f, -3, 0.95f, 1.07f},
    {0.18f, -2, 0.93f, 1.09f},
    {0.22f, 7, 1.08f, 0.94f},
    {0.3f, 5, 1.05f, 0.97f},
    {0.42f, 2, 1, 1},
    {0.54f, 0, 1, 1},
};
// The last three keys start one float step early, so a time just short of 0.46f already selects
// the fifth-from-rest pose of that key instead of the one at 0.28.
constexpr PoseKey kYoYoBotPoses[] = {
    {0, 0, 1, 1},
    {0.07f, -3, 1.02f, 0.97f},
    {0.14f, -5, 1.03f, 0.96f},
    {0.2f, 6, 1.05f, 0.97f},
    {0.28f, 4, 1.02f, 0.99f},
    {below(0.46f), 5, 1.03f, 0.98f},
    {below(0.72f), -3, 0.98f, 1.02f},
    {below(0.8f), 0, 1, 1},
};
// Apart from its extra key at 0.29, kCommonTravel uses the same key times as this table, so a
// retimed pose here would drift from that movement.
constexpr PoseKey kSlimePoses[] = {
    {0, 0, 1, 1},
    {0.08f, -2, 1.12f, 0.86f},
    {0.12f, -3, 1.18f, 0.8f},
    {0.17f, 6, 0.86f, 1.18f},
    {0.25f, 12, 0.9f, 1.12f},
    {0.33f, 14, 1.22f, 0.8f},
    {0.42f, 7, 1.08f, 0.94f},
    {0.5f, 2, 0.96f, 1.04f},
    {0.58f, 0, 1, 1},
};
constexpr PoseKey kGolemPoses[] = {
    {0, 0, 1, 1},
    {0.08f, 0, 1.08f, 0.9f},
    {0.17f, -2, 0.94f, 1.1f},
    {0.25f, -5, 0.92f, 1.12f},
    {0.34f, 7, 1.08f, 0.94f},
    {0.42f, 5, 1.06f, 0.96f},
    {0.58f, 1, 1.02f, 0.98f},
    {0.7f, 0, 1, 1},
};
// Goes with kYetiTravel: both have keys at 0.2, 0.42 and 0.5, and at 0.42 the peak of 13 here
// meets the furthest point of the travel, with the same 1.14 and 0.88.
constexpr PoseKey kYetiPoses[] = {
    {0, 0, 1, 1},
    {0.08f, -3, 0.94f, 1.08f},
    {0.16f, -5, 0.92f, 1.12f},
    {0.2f, 4, 1.06f, 0.94f},
    {0.3f, 9, 1.1f, 0.92f},
    {0.42f, 13, 1.14f, 0.88f},
    {0.5f, 6, 1.04f, 0.98f},
    {0.62f, 0, 1, 1},
};
constexpr PoseKey kLurkerPoses[] = {
    {0, 0, 1, 1},
    {0.08f, -3, 0.95f, 1.07f},
    {0.15f, -5, 0.93f, 1.1f},
    {0.2f, 6, 1.08f, 0.94f},
    {0.27f, 8, 1.1f, 0.92f},
    {0.34f, 7, 1.06f, 0.96f},
    {0.46f, -6, 0.94f, 1.08f},
    {0.54f, -4, 0.97f, 1.04f},
    {0.62f, -1, 1, 1},
    {0.7f, 0, 1, 1},
};
constexpr PoseKey kQuillhogPoses[] = {
    {0, 0, 1, 1},
    {0.08f, -2, 1.1f, 0.88f},
    {0.16f, -2, 0.94f, 1.12f},
    {0.24f, 3, 1.06f, 0.94f},
    {0.32f, 2, 1.02f, 0.98f},
    {0.42f, 1, 1, 1},
    {0.5f, 0, 1, 1},
};
constexpr PoseKey kPuffcapPoses[] = {
    {0, 0, 1, 1},
    {0.08f, 0, 1.08f, 0.88f},
    {0.16f, 0, 1.14f, 0.84f},
    {0.26f, 0, 0.9f, 1.18f},
    {0.34f, 0, 1.16f, 0.86f},
    {0.42f, 0, 0.96f, 1.05f},
    {0.5f, 0, 1.02f, 0.98f},
    {0.58f, 0, 1, 1},
};
constexpr PoseKey kCinderCrabPoses[] = {
    {0, 0, 1, 1},
    {0.08f, -3, 1.06f, 0.95f},
    {0.15f, -4, 1.08f, 0.93f},
    {0.2f, 8, 1.04f, 0.98f},
    {0.3f, 11, 1.1f, 0.92f},
    {0.38f, 6, 0.96f, 1.04f},
    {0.48f, 2, 1.02f, 0.98f},
    {0.56f, 0, 1, 1},
};
constexpr PoseKey kMagmaToadPoses[] = {
    {0, 0, 1, 1},
    {0.08f, 0, 1.08f, 0.94f},
    {0.16f, -1, 1.16f, 0.9f},
    {0.24f, 5, 0.9f, 1.12f},
    {0.32f, -3, 1.04f, 0.96f},
    {0.42f, -1, 1, 1},
    {0.52f, 0, 1, 1},
};
constexpr PoseKey kFrostWispPoses[] = {
    {0, 0, 1, 1},
    {0.08f, -2, 0.94f, 1.08f},
    {0.15f, -3, 0.92f, 1.1f},
    {0.2f, 4, 1.06f, 0.96f},
    {0.28f, 5, 1.08f, 0.95f},
    {0.36f, 4, 1.06f, 0.96f},
    {0.44f, 5, 1.08f, 0.95f},
    {0.52f, 2, 1.02f, 0.99f},
    {0.6f, 0, 1, 1},
};
// Goes with kSnowHareTravel: 0.16 is where that table first leaves 0 and 0.44 is where it reaches
// 1, and the second number here peaks at that same 0.44.
constexpr PoseKey kSnowHarePoses[] = {
    {0, 0, 1, 1},
    {0.08f, -2, 1.1f, 0.86f},
    {0.16f, 6, 0.9f, 1.14f},
    {0.26f, 12, 0.94f, 1.08f},
    {0.34f, 16, 1.08f, 0.94f},
    {0.44f, 18, 1.14f, 0.9f},
    {0.52f, 8, 1, 1},
    {0.6f, 2, 0.98f, 1.02f},
    {0.68f, 0, 1, 1},
};
// Two equal keys at 0.34 and 0.42 hold the flattest pose until 0.5, after the release at 0.26.
constexpr PoseKey kPhaseShadePoses[] = {
    {0, 0, 1, 1},
    {0.08f, 0, 0.92f, 1.1f},
    {0.16f, 0, 0.96f, 0.8f},
    {0.26f, 0, 1.1f, 0.4f},
    {0.34f, 0, 1.2f, 0.08f},
    {0.42f, 0, 1.2f, 0.08f},
    {0.5f, 0, 1.08f, 0.5f},
    {0.56f, 0, 0.94f, 1.08f},
    {0.64f, 0, 1.02f, 0.98f},
    {0.72f, 0, 1, 1},
};
// Its release time is 0, so the release falls on the first key, at rest, and the movement comes
// after it.
constexpr PoseKey kShardbackPoses[] = {
    {0, 0, 1, 1},
    {0.06f, 0, 1.08f, 0.9f},
    {0.16f, 0, 1.12f, 1.06f},
    {0.26f, 0, 1.02f, 1},
    {0.34f, 0, 1, 1},
};

// By performer; kinds that move alike share one table.
constexpr std::span<const PoseKey> kPoseTables[] = {
    kPunchBotPoses,  // 0 punch bot
    kCannonBotPoses,  // 1 cannon bot
    kAirBotPoses,  // 2 air bot
    kSwordBotPoses,  // 3 sword bot
    kPushBotPoses,  // 4 push bot
    kArtilleryBotPoses,  // 5 artillery bot
    kShieldBotPoses,  // 6 shield bot
    kNailBotPoses,  // 7 nail bot
    kSmokeBotPoses,  // 8 smoke bot
    kTorchBotPoses,  // 9 torch bot
    kSmackBotPoses,  // 10 smack bot
    kDaggerBotPoses,  // 11 dagger bot
    kGrappleBotPoses,  // 12 grapple bot
    kBoulderBotPoses,  // 13 boulder bot
    kLaserBotPoses,  // 14 laser bot
    kFreezeBotPoses,  // 15 freeze bot
    kStormBotPoses,  // 16 storm bot
    kFireballBotPoses,  // 17 fireball bot
    kBerserkerBotPoses,  // 18 berserker bot
    kTaserBotPoses,  // 19 taser bot
    kCarePackageBotPoses,  // 20 care package bot
    kLavaBombBotPoses,  // 21 lava bomb bot
    kIceBombBotPoses,  // 22 ice bomb bot
    kRamBotPoses,  // 23 ram bot
    kCannonBotPoses,  // 24 frost cannon bot
    kArtilleryBotPoses,  // 25 shield mortar bot
    kTaserBotPoses,  // 26 siphon bot
    kLaserBotPoses,  // 27 flamethrower bot
    kPushBotPoses,  // 28 shockwave bot
    kSwordBotPoses,  // 29 scythe bot
    kShieldBotPoses,  // 30 barricade bot
    kCrossbowBotPoses,  // 31 crossbow bot
    kSniperBotPoses,  // 32 sniper bot
    kDualCannonBotPoses,  // 33 dual cannon bot
    kWindTunnelBotPoses,  // 34 wind tunnel bot
    kSwapBotPoses,  // 35 swap bot
    kTossBotPoses,  // 36 toss bot
    kChainLightningBotPoses,  // 37 chain lightning bot
    kYoYoBotPoses,  // 38 yo-yo bot
    kSlimePoses,  // 39 slime
    kGolemPoses,  // 40 golem
    kYetiPoses,  // 41 yeti
    kLurkerPoses,  // 42 lurker
    kQuillhogPoses,  // 43 quillhog
    kPuffcapPoses,  // 44 puffcap
    kCinderCrabPoses,  // 45 cinder crab
    kMagmaToadPoses,  // 46 magma toad
    kFrostWispPoses,  // 47 frost wisp
    kSnowHarePoses,  // 48 snow hare
    kPhaseShadePoses,  // 49 phase shade
    kShardbackPoses,  // 50 shardback
};
// Checks the number of tables, not their order: two entries swapped by mistake still compile and
// give two performers each other's poses.
static_assert(std::size(kPoseTables) == kPerformers);

constexpr TravelKey kGrappleBotTravel[] = {
    {0, 0, 0, 1, 1},
    {0.08f, 0, 0, 1.04f, 0.95f},
    {0.2f, -0.04f, 0, 0.95f, 1.05f},
    {0.28f, -0.02f, 0, 0.98f, 1.02f},
    {0.44f, 0, 0, 1, 1},
    {0.54f, 0.25f, 4, 1.08f, 0.94f},
    {0.6f, 0.6f, 6, 1.1f, 0.92f},
    {0.65f, 0.9f, 3, 1.06f, 0.95f},
    {above(0.7f), 1, 0, 1.14f, 0.88f},
    {0.78f, 1, 0, 0.97f, 1.04f},
    {0.86f, 1, 0, 1, 1},
};
// Reaches 1 at 0.28, the release time of performer 23, then overshoots to 1.06 before settling
// back to 1 at 0.5. Values above 1 are therefore normal, and code reading this number cannot take
// 1 as its limit.
constexpr TravelKey kRamBotTravel[] = {
    {0, 0, 0, 1, 1},
    {0.08f, 0, 0, 0.94f, 1.08f},
    {0.14f, 0.05f, 1, 1.08f, 0.92f},
    {0.2f, 0.45f, 2, 1.1f, 0.92f},
    {0.24f, 0.8f, 1, 1.08f, 0.94f},
    {0.28f, 1, 0, 1.12f, 0.9f},
    {0.36f, 1.06f, 0, 1.08f, 0.94f},
    {0.5f, 1, 0, 1, 1},
};
// Two hops: the third number rises to 4, falls to 1, rises to 3 and ends at 0 when the second
// overshoots to 1.12.
constexpr TravelKey kYetiTravel[] = {
    {0, 0, 0, 1, 1},
    {0.08f, 0, 0, 0.94f, 1.08f},
    {0.16f, 0, 0, 0.92f, 1.12f},
    {0.2f, 0.1f, 2, 1.06f, 0.94f},
    {0.26f, 0.35f, 4, 1, 1},
    {0.32f, 0.6f, 1, 1.08f, 0.94f},
    {0.37f, 0.85f, 3, 1, 1},
    {0.42f, 1.12f, 0, 1.14f, 0.88f},
    {0.5f, 1.04f, 0, 1.04f, 0.98f},
    {0.6f, 1, 0, 1, 1},
};
// A single leap: the third number climbs 12, 24, 30 and comes down 24, 12, 0 while the second goes
// steadily from 0.12 to 1.
constexpr TravelKey kSnowHareTravel[] = {
    {0, 0, 0, 1, 1},
    {0.08f, 0, 0, 1.12f, 0.84f},
    {0.16f, 0.12f, 12, 0.88f, 1.16f},
    {0.22f, 0.32f, 24, 0.92f, 1.1f},
    {0.28f, 0.52f, 30, 0.96f, 1.04f},
    {0.34f, 0.72f, 24, 0.94f, 1.08f},
    {0.39f, 0.9f, 12, 0.92f, 1.1f},
    {0.44f, 1, 0, 1.2f, 0.8f},
    {0.52f, 1, 0, 0.96f, 1.06f},
    {0.6f, 1, 0, 1, 1},
};
// Used by each performer without a table of its own in travels. The second number reaches 1 at
// 0.33, and the later keys change only the last two.
constexpr TravelKey kCommonTravel[] = {
    {0, 0, 0, 1, 1},
    {0.08f, 0, 0, 1.12f, 0.86f},
    {0.12f, 0, 0, 1.18f, 0.8f},
    {0.17f, 0.25f, 7, 0.86f, 1.18f},
    {0.25f, 0.6f, 9, 0.9f, 1.12f},
    {0.29f, 0.85f, 5, 0.96f, 1.04f},
    {0.33f, 1, 0, 1.24f, 0.78f},
    {0.42f, 1, 0, 1.08f, 0.94f},
    {0.5f, 1, 0, 0.96f, 1.04f},
    {0.58f, 1, 0, 1, 1},
};

// Each release time is also the time of a key in the same performer's pose table, so pose_at at
// the release gives exactly that key: performer 0 releases at 0.25 and shows its key of 0.25.
// Moving a key or a release time on its own breaks this match.
constexpr float kReleaseSeconds[] = {
    0.25f, 0.2f, 0.24f, 0.25f, 0.3f, 0.22f, 0.2f, 0.2f, 0.22f, 0.22f,  // 0 ... 9
    0.24f, 0.17f, 0.2f, 0.3f, 0.36f, 0.22f, 0.16f, 0.24f, 0.3f, 0.14f,  // 10 ... 19
    0.2f, 0.22f, 0.22f, 0.28f, 0.2f, 0.22f, 0.14f, 0.36f, 0.3f, 0.25f,  // 20 ... 29
    0.2f, 0.2f, 0.34f, 0.22f, 0.3f, 0.2f, 0.16f, 0.22f, 0.2f, 0.17f,  // 30 ... 39
    0.34f, 0.2f, 0.2f, 0.24f, 0.26f, 0.2f, 0.24f, 0.2f, 0.16f, 0.26f,  // 40 ... 49
    0,  // 50
};
// As with the pose tables, only the count is checked; the position decides whose time it is.
static_assert(std::size(kReleaseSeconds) == kPerformers);

// The last key at or before t; a NaN compares false everywhere and falls to the first key.
template <class Key>
Key step(std::span<const Key> keys, float t) {
    // Walks from the back, so the first key not later than t is the last one reached; this relies
    // on ascending times. The test comes before the decrement, so the unsigned index runs from
    // size - 1 to 0 without wrapping.
    for (std::size_t i = keys.size(); i-- > 0;) {
        if (keys[i].time <= t) return keys[i];
    }
    // Reached for a t before the first key as well, such as a negative time. The table must have
    // at least one key.
    return keys.front();
}

// The lookups that read a table pass through here, so a Performer built without from is still
// checked before its number is used as an index.
std::size_t index(Performer p) {
    engine::ensure(p.value < kPerformers, "a performer lies in 0 to 50");
    return p.value;
}

}  // namespace

// The number is taken over unchanged, which works only as long as unit kinds and the tables above
// use the same numbering. A kind of 51 or more fails the check.
Performer Performer::from(zorv_rules::rules::UnitKind kind) {
    // Unit kinds already number robots 0 to 38 and creatures from 39 on.
    engine::ensure(kind.value < kPerformers, "a performer lies in 0 to 50");
    return Performer{kind.value};
}

// The span points into tables that live as long as the program, so it may be kept after the
// Performer is gone.
std::span<const PoseKey> Performer::poses() const { return kPoseTables[index(*this)]; }

std::span<const TravelKey> Performer::travels() const {
    // The case numbers are positions in kPoseTables: 12, 23, 41 and 48 have a path of their own.
    // Renumbering performers means changing them here as well, since the compiler does not connect
    // the two.
    switch (index(*this)) {
        case 12: return kGrappleBotTravel;
        case 23: return kRamBotTravel;
        case 41: return kYetiTravel;
        case 48: return kSnowHareTravel;
        default: return kCommonTravel;
    }
}

// Before the first key this gives the first pose and after the last key the last one, so t needs
// no clamping.
PoseKey Performer::pose_at(float t) const { return step(poses(), t); }

TravelKey Performer::travel_at(float t) const { return step(travels(), t); }

float Performer::release_seconds() const { return kReleaseSeconds[index(*this)]; }

// Same as the release time except for two performers. The boulder releases at 0.3 and the laser at
// 0.36, yet both give 0 here. Performer 27 shares the laser's poses but not this exception, so its
// sound comes at 0.36.
float Performer::sound_seconds() const {
    // The boulder and the laser are heard from the start of the attack.
    if (value == 13 || value == 14) return 0.0f;
    return release_seconds();
}

}  // namespace zorv_art::motion
