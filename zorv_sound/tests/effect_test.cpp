#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "zorv_sound/lib.hpp"

namespace zorv_sound {
namespace {

TEST(EffectIds, DistinctSnakeCaseAtTheirPositions) {
    std::set<std::string_view> seen;
    for (std::size_t n = 0; n < kEffectCount; ++n) {
        const auto name = id(static_cast<Effect>(n));
        EXPECT_TRUE(seen.insert(name).second) << name;
        EXPECT_GE(name.size(), 5u) << name;
        EXPECT_LE(name.size(), 22u) << name;
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || c == '_';
        })) << name;
    }
    struct Case {
        Effect effect;
        std::size_t discriminant;
        std::string_view id;
    };
    constexpr Case kCases[] = {
        {Effect::PunchAttack, 0, "punch_attack"},
        {Effect::ShieldPickup, 21, "shield_pickup"},
        {Effect::FlagPickup, 39, "flag_pickup"},
        {Effect::CarePackagePickup, 78, "care_package_pickup"},
        {Effect::RiftLurkerLash, 112, "rift_lurker_lash"},
        {Effect::WindGust, 150, "wind_gust"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(static_cast<std::size_t>(c.effect), c.discriminant) << c.id;
        EXPECT_EQ(id(c.effect), c.id);
    }
}

// Every effect's length and its rendered peak; a peak of 0 marks a sound whose voices are
// not written yet and that renders silence of its final length.
struct Sound {
    Effect effect;
    std::size_t samples;
    float peak;
};
constexpr Sound kSounds[] = {
    {Effect::PunchAttack, 12800, 0.8f},
    {Effect::CannonAttack, 32000, 0.85f},
    {Effect::AirAttack, 20800, 0.75f},
    {Effect::SwordAttack, 19200, 0.75f},
    {Effect::PushBurst, 22400, 0.8f},
    {Effect::RobotDamage, 11200, 0.8f},
    {Effect::RobotDestroyed, 44800, 0.85f},
    {Effect::BoulderDamage, 12800, 0.75f},
    {Effect::BoulderDestroyed, 32000, 0.8f},
    {Effect::Repair, 24000, 0.8f},
    {Effect::Unlock, 60800, 0.8f},
    {Effect::SlimeMove, 14400, 0.7f},
    {Effect::SlimeStrike, 14400, 0.8f},
    {Effect::SlimeDamage, 12800, 0.75f},
    {Effect::SlimeDestroyed, 32000, 0.85f},
    {Effect::Upgrade, 28800, 0.8f},
    {Effect::ArtilleryAttack, 19200, 0.8f},
    {Effect::ShellBlast, 25600, 0.85f},
    {Effect::ShieldUp, 25600, 0.75f},
    {Effect::ShieldBlock, 19200, 0.75f},
    {Effect::BootsPickup, 22400, 0.75f},
    {Effect::ShieldPickup, 24000, 0.75f},
    {Effect::GolemThrow, 27200, 0.0f},
    {Effect::GolemStrike, 19200, 0.0f},
    {Effect::GolemDamage, 12800, 0.0f},
    {Effect::GolemDestroyed, 54400, 0.0f},
    {Effect::RockShove, 12800, 0.0f},
    {Effect::Splash, 24000, 0.0f},
    {Effect::Drown, 41600, 0.0f},
    {Effect::LavaBurn, 38400, 0.0f},
    {Effect::YetiCharge, 25600, 0.0f},
    {Effect::YetiStrike, 19200, 0.0f},
    {Effect::YetiDamage, 14400, 0.0f},
    {Effect::YetiDestroyed, 52800, 0.0f},
    {Effect::IceCrack, 25600, 0.0f},
    {Effect::IceFreeze, 35200, 0.0f},
    {Effect::IceBlockShove, 12800, 0.0f},
    {Effect::IceBlockDamage, 12800, 0.0f},
    {Effect::IceBlockDestroyed, 38400, 0.0f},
    {Effect::FlagPickup, 22400, 0.75f},
    {Effect::FlagCapture, 51200, 0.8f},
    {Effect::RobotRespawn, 28800, 0.75f},
    {Effect::RedeployCall, 22400, 0.75f},
    {Effect::NailAttack, 16000, 0.0f},
    {Effect::NailStrike, 14400, 0.0f},
    {Effect::SmokeAttack, 24000, 0.0f},
    {Effect::SmokeBurst, 27200, 0.0f},
    {Effect::SmokeSettle, 38400, 0.0f},
    {Effect::TorchAttack, 25600, 0.0f},
    {Effect::FireCatch, 25600, 0.0f},
    {Effect::BurnTick, 11200, 0.0f},
    {Effect::BurnCleared, 25600, 0.0f},
    {Effect::SmackAttack, 17600, 0.0f},
    {Effect::SmackStrike, 19200, 0.0f},
    {Effect::SmackFlip, 25600, 0.0f},
    {Effect::SmackDisarm, 22400, 0.0f},
    {Effect::DaggerAttack, 14400, 0.0f},
    {Effect::DaggerStrike, 11200, 0.0f},
    {Effect::GrappleFire, 16000, 0.0f},
    {Effect::GrappleBite, 14400, 0.0f},
    {Effect::GrappleReel, 17600, 0.0f},
    {Effect::BoulderThrow, 22400, 0.0f},
    {Effect::BoulderStrike, 19200, 0.0f},
    {Effect::BoulderLand, 24000, 0.0f},
    {Effect::LaserAttack, 27200, 0.0f},
    {Effect::LaserStrike, 16000, 0.0f},
    {Effect::FreezeAttack, 19200, 0.0f},
    {Effect::FreezeStrike, 16000, 0.0f},
    {Effect::StormAttack, 24000, 0.0f},
    {Effect::StormStrike, 30400, 0.0f},
    {Effect::FireballAttack, 20800, 0.0f},
    {Effect::FireballStrike, 19200, 0.0f},
    {Effect::BerserkerAttack, 17600, 0.0f},
    {Effect::BerserkerStrike, 17600, 0.0f},
    {Effect::TaserAttack, 12800, 0.0f},
    {Effect::TaserStrike, 12800, 0.0f},
    {Effect::CarePackageCall, 24000, 0.0f},
    {Effect::CarePackageLand, 32000, 0.0f},
    {Effect::CarePackagePickup, 25600, 0.0f},
    {Effect::LavaBombAttack, 20800, 0.0f},
    {Effect::LavaBombBlast, 24000, 0.0f},
    {Effect::IceBombAttack, 19200, 0.0f},
    {Effect::IceBombBlast, 22400, 0.0f},
    {Effect::RamAttack, 19200, 0.0f},
    {Effect::FrostCannonAttack, 20800, 0.0f},
    {Effect::ShieldMortarAttack, 22400, 0.0f},
    {Effect::SiphonAttack, 19200, 0.0f},
    {Effect::FlamethrowerAttack, 25600, 0.0f},
    {Effect::ShockwaveAttack, 22400, 0.0f},
    {Effect::ScytheAttack, 16000, 0.0f},
    {Effect::BarricadeAttack, 25600, 0.0f},
    {Effect::CrossbowAttack, 12800, 0.0f},
    {Effect::CrossbowStrike, 11200, 0.0f},
    {Effect::SniperAttack, 32000, 0.0f},
    {Effect::SniperStrike, 12800, 0.0f},
    {Effect::SwapAttack, 22400, 0.0f},
    {Effect::TossAttack, 22400, 0.0f},
    {Effect::TossLand, 16000, 0.0f},
    {Effect::ChainLightningAttack, 17600, 0.0f},
    {Effect::ChainLightningLeap, 7040, 0.0f},
    {Effect::YoyoAttack, 27200, 0.0f},
    {Effect::YoyoStrike, 9600, 0.0f},
    {Effect::LavaForm, 32000, 0.0f},
    {Effect::IceForm, 28800, 0.0f},
    {Effect::Frozen, 25600, 0.0f},
    {Effect::FrozenShatter, 24000, 0.0f},
    {Effect::FrozenCleared, 24000, 0.0f},
    {Effect::Paralyzed, 24000, 0.0f},
    {Effect::ParalyzedCleared, 17600, 0.0f},
    {Effect::AngryUp, 24000, 0.0f},
    {Effect::AreaPoint, 20800, 0.0f},
    {Effect::AreaPointWin, 54400, 0.0f},
    {Effect::RiftLurkerLash, 20800, 0.0f},
    {Effect::RiftLurkerPull, 25600, 0.0f},
    {Effect::RiftLurkerDamage, 14400, 0.0f},
    {Effect::RiftLurkerDestroyed, 48000, 0.0f},
    {Effect::AbyssFall, 70400, 0.0f},
    {Effect::VoidCrystalDamage, 19200, 0.0f},
    {Effect::VoidCrystalDestroyed, 44800, 0.0f},
    {Effect::QuillhogFling, 17600, 0.0f},
    {Effect::QuillhogStrike, 14400, 0.0f},
    {Effect::QuillhogDamage, 12800, 0.0f},
    {Effect::QuillhogDestroyed, 43200, 0.0f},
    {Effect::PuffcapPuff, 20800, 0.0f},
    {Effect::PuffcapDamage, 12800, 0.0f},
    {Effect::PuffcapDestroyed, 43200, 0.0f},
    {Effect::CinderCrabClack, 16000, 0.0f},
    {Effect::CinderCrabPinch, 17600, 0.0f},
    {Effect::CinderCrabDamage, 12800, 0.0f},
    {Effect::CinderCrabDestroyed, 48000, 0.0f},
    {Effect::MagmaToadSpit, 20800, 0.0f},
    {Effect::MagmaToadSplash, 17600, 0.0f},
    {Effect::MagmaToadDamage, 12800, 0.0f},
    {Effect::MagmaToadDestroyed, 51200, 0.0f},
    {Effect::FrostWispBreath, 19200, 0.0f},
    {Effect::FrostWispFreeze, 19200, 0.0f},
    {Effect::FrostWispDamage, 14400, 0.0f},
    {Effect::FrostWispDestroyed, 48000, 0.0f},
    {Effect::SnowHareLeap, 17600, 0.0f},
    {Effect::SnowHareKick, 14400, 0.0f},
    {Effect::SnowHareDamage, 11200, 0.0f},
    {Effect::SnowHareDestroyed, 35200, 0.0f},
    {Effect::PhaseShadeSwap, 27200, 0.0f},
    {Effect::PhaseShadeDamage, 14400, 0.0f},
    {Effect::PhaseShadeDestroyed, 51200, 0.0f},
    {Effect::ShardbackStrikeBack, 19200, 0.0f},
    {Effect::ShardbackDamage, 14400, 0.0f},
    {Effect::ShardbackDestroyed, 51200, 0.0f},
    {Effect::DualCannonAttack, 19200, 0.0f},
    {Effect::WindTunnelAttack, 22400, 0.0f},
    {Effect::WindGust, 27200, 0.0f},
};
static_assert(std::size(kSounds) == kEffectCount);

TEST(Effects, LengthAndPeakOfEverySound) {
    std::size_t total = 0;
    for (std::size_t n = 0; n < kEffectCount; ++n) {
        const auto& s = kSounds[n];
        ASSERT_EQ(static_cast<std::size_t>(s.effect), n);
        const Pcm pcm = render(s.effect);
        EXPECT_EQ(pcm.samples.size(), s.samples) << id(s.effect);
        total += pcm.samples.size();
        int loudest = 0;
        for (std::int16_t v : pcm.samples) loudest = std::max(loudest, std::abs(static_cast<int>(v)));
        // The loudest sample lands on the peak, give or take the last bit of the scaling.
        const int expected = engine::saturating_cast<int>(s.peak * 32767.0f);
        EXPECT_LE(loudest, expected) << id(s.effect);
        EXPECT_GE(loudest, expected - 1) << id(s.effect);
    }
    EXPECT_EQ(total, 3624640u);
}

// A 64-bit FNV-1a digest of the samples, low byte first.
std::uint64_t digest(const Pcm& pcm) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::int16_t s : pcm.samples) {
        const auto u = static_cast<std::uint16_t>(s);
        for (int k = 0; k < 2; ++k) {
            h ^= static_cast<std::uint8_t>(u >> (8 * k));
            h *= 1099511628211ull;
        }
    }
    return h;
}

// Every written recipe to the bit: a fused multiply-add, a reordered sum or a double in a
// voice moves the low bits of some samples and its row fails.
TEST(Effects, WrittenRecipesToTheBit) {
    struct Case {
        Effect effect;
        std::uint64_t digest;
    };
    constexpr Case kCases[] = {
        {Effect::PunchAttack, 15278593914688968132ull},
        {Effect::CannonAttack, 7493056540120138180ull},
        {Effect::AirAttack, 10198007004911459859ull},
        {Effect::SwordAttack, 16405417971079593381ull},
        {Effect::PushBurst, 17712981989511720753ull},
        {Effect::RobotDamage, 18081982725880803210ull},
        {Effect::RobotDestroyed, 9182819475120352117ull},
        {Effect::BoulderDamage, 3815398505332429316ull},
        {Effect::BoulderDestroyed, 1080444911388209370ull},
        {Effect::Repair, 9174570728613127043ull},
        {Effect::Unlock, 2300888564692320989ull},
        {Effect::SlimeMove, 8267761690000055077ull},
        {Effect::SlimeStrike, 12075422969129957052ull},
        {Effect::SlimeDamage, 12821240520327842163ull},
        {Effect::SlimeDestroyed, 8400896915748092832ull},
        {Effect::Upgrade, 15981377251087878761ull},
        {Effect::ArtilleryAttack, 16136633589649560020ull},
        {Effect::ShellBlast, 1236168958582811984ull},
        {Effect::ShieldUp, 8264292233956815874ull},
        {Effect::ShieldBlock, 13500125013098671183ull},
        {Effect::BootsPickup, 7613611720685392115ull},
        {Effect::ShieldPickup, 8924353814419907404ull},
        {Effect::FlagPickup, 8157186950498439181ull},
        {Effect::FlagCapture, 2184738791166326818ull},
        {Effect::RobotRespawn, 13685409125231531102ull},
        {Effect::RedeployCall, 6829654803847393538ull},
    };
    for (const auto& c : kCases) EXPECT_EQ(digest(render(c.effect)), c.digest) << id(c.effect);
}

TEST(Effects, RenderingTwiceGivesTheSameSamples) {
    for (std::size_t n = 0; n < kEffectCount; ++n) {
        const auto effect = static_cast<Effect>(n);
        if (kSounds[n].peak == 0.0f) continue;
        EXPECT_EQ(render(effect), render(effect)) << id(effect);
    }
}

}  // namespace
}  // namespace zorv_sound
