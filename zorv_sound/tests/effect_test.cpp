/*
 * Checks the effects through their public interface: the ids, then the length and loudness of each
 * rendered sound, then its samples to the last bit. kSounds is the shared table, with one row per
 * Effect in enum order, and the length test and the repeat test both index it by the enum's
 * number. A recipe change that keeps length and peak passes the length test and is caught by the
 * digests. Changing a sound on purpose therefore means a new digest, and also a new kSounds row
 * and total if its length moves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "zorv_sound/lib.hpp"

namespace zorv_sound {
namespace {

TEST(EffectIds, DistinctSnakeCaseAtTheirPositions) {
    // The set orders its views by their characters, so two effects with the same spelling clash
    // even if their texts lie at different addresses. It copies no text, so the views must stay
    // valid until the test ends.
    std::set<std::string_view> seen;
    // Every number below kEffectCount is cast to an Effect, so the enumerators have to run from 0
    // without a gap.
    for (std::size_t n = 0; n < kEffectCount; ++n) {
        const auto name = id(static_cast<Effect>(n));
        // insert reports false in second when an equal name is already there. EXPECT lets the loop
        // go on, so one run lists every clash.
        EXPECT_TRUE(seen.insert(name).second) << name;
        // Both bounds are inclusive: wind_gust has 9 characters and care_package_pickup has 19. A
        // new effect whose id is shorter than 5 or longer than 22 needs these limits moved with
        // it.
        EXPECT_GE(name.size(), 5u) << name;
        EXPECT_LE(name.size(), 22u) << name;
        // Digits, capitals and hyphens fail. all_of is true for an empty range, so an empty id
        // would pass here and it is the lower length bound that rejects it.
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || c == '_';
        })) << name;
    }
    // Holds the number and the spelling side by side, because the enum and the id lookup can drift
    // apart independently.
    struct Case {
        Effect effect;
        std::size_t discriminant;
        std::string_view id;
    };
    // The rows are spread from the first effect to number 150, the last one. An effect inserted at
    // 30 would move FlagPickup from 39 to 40 and fail the four rows from there on, while one
    // appended after WindGust leaves all six rows valid.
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
        // The loop above would accept two effects whose names were swapped, since both are still
        // distinct and well formed. Only a comparison with the literal spelling shows that.
        EXPECT_EQ(id(c.effect), c.id);
    }
}

// Every effect's length and its rendered peak; a peak of 0 marks a sound whose voices are
// not written yet and that renders silence of its final length.
struct Sound {
    // Repeats what the row's position already says, so that the length test can prove that the row
    // stands at its own number.
    Effect effect;
    // An exact count, with no tolerance. At 32000 samples a second the 12800 samples of
    // PunchAttack are 0.4 s.
    std::size_t samples;
    // A fraction of 32767, the largest 16-bit sample. The rows lie between 0.45 for SmokeSettle
    // and 0.9 for SniperAttack, so no sound is meant to reach full scale.
    float peak;
};
// Rows must follow the order of the enum, because the tests look them up by number. A new effect
// gets its row at the same position as its enumerator.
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
    {Effect::GolemThrow, 27200, 0.8f},
    {Effect::GolemStrike, 19200, 0.85f},
    {Effect::GolemDamage, 12800, 0.8f},
    {Effect::GolemDestroyed, 54400, 0.85f},
    {Effect::RockShove, 12800, 0.75f},
    {Effect::Splash, 24000, 0.8f},
    {Effect::Drown, 41600, 0.8f},
    {Effect::LavaBurn, 38400, 0.85f},
    {Effect::YetiCharge, 25600, 0.8f},
    {Effect::YetiStrike, 19200, 0.85f},
    {Effect::YetiDamage, 14400, 0.8f},
    {Effect::YetiDestroyed, 52800, 0.85f},
    {Effect::IceCrack, 25600, 0.8f},
    {Effect::IceFreeze, 35200, 0.75f},
    {Effect::IceBlockShove, 12800, 0.75f},
    {Effect::IceBlockDamage, 12800, 0.8f},
    {Effect::IceBlockDestroyed, 38400, 0.85f},
    {Effect::FlagPickup, 22400, 0.75f},
    {Effect::FlagCapture, 51200, 0.8f},
    {Effect::RobotRespawn, 28800, 0.75f},
    {Effect::RedeployCall, 22400, 0.75f},
    {Effect::NailAttack, 16000, 0.8f},
    {Effect::NailStrike, 14400, 0.8f},
    {Effect::SmokeAttack, 24000, 0.8f},
    {Effect::SmokeBurst, 27200, 0.75f},
    {Effect::SmokeSettle, 38400, 0.45f},
    {Effect::TorchAttack, 25600, 0.8f},
    {Effect::FireCatch, 25600, 0.8f},
    {Effect::BurnTick, 11200, 0.75f},
    {Effect::BurnCleared, 25600, 0.55f},
    {Effect::SmackAttack, 17600, 0.8f},
    {Effect::SmackStrike, 19200, 0.8f},
    {Effect::SmackFlip, 25600, 0.65f},
    {Effect::SmackDisarm, 22400, 0.75f},
    {Effect::DaggerAttack, 14400, 0.75f},
    {Effect::DaggerStrike, 11200, 0.6f},
    {Effect::GrappleFire, 16000, 0.8f},
    {Effect::GrappleBite, 14400, 0.6f},
    {Effect::GrappleReel, 17600, 0.75f},
    {Effect::BoulderThrow, 22400, 0.8f},
    {Effect::BoulderStrike, 19200, 0.85f},
    {Effect::BoulderLand, 24000, 0.85f},
    {Effect::LaserAttack, 27200, 0.8f},
    {Effect::LaserStrike, 16000, 0.75f},
    {Effect::FreezeAttack, 19200, 0.8f},
    {Effect::FreezeStrike, 16000, 0.8f},
    {Effect::StormAttack, 24000, 0.7f},
    {Effect::StormStrike, 30400, 0.85f},
    {Effect::FireballAttack, 20800, 0.8f},
    {Effect::FireballStrike, 19200, 0.85f},
    {Effect::BerserkerAttack, 17600, 0.8f},
    {Effect::BerserkerStrike, 17600, 0.85f},
    {Effect::TaserAttack, 12800, 0.75f},
    {Effect::TaserStrike, 12800, 0.8f},
    {Effect::CarePackageCall, 24000, 0.65f},
    {Effect::CarePackageLand, 32000, 0.8f},
    {Effect::CarePackagePickup, 25600, 0.75f},
    {Effect::LavaBombAttack, 20800, 0.8f},
    {Effect::LavaBombBlast, 24000, 0.85f},
    {Effect::IceBombAttack, 19200, 0.8f},
    {Effect::IceBombBlast, 22400, 0.85f},
    {Effect::RamAttack, 19200, 0.85f},
    {Effect::FrostCannonAttack, 20800, 0.85f},
    {Effect::ShieldMortarAttack, 22400, 0.8f},
    {Effect::SiphonAttack, 19200, 0.8f},
    {Effect::FlamethrowerAttack, 25600, 0.85f},
    {Effect::ShockwaveAttack, 22400, 0.85f},
    {Effect::ScytheAttack, 16000, 0.75f},
    {Effect::BarricadeAttack, 25600, 0.85f},
    {Effect::CrossbowAttack, 12800, 0.8f},
    {Effect::CrossbowStrike, 11200, 0.8f},
    {Effect::SniperAttack, 32000, 0.9f},
    {Effect::SniperStrike, 12800, 0.85f},
    {Effect::SwapAttack, 22400, 0.8f},
    {Effect::TossAttack, 22400, 0.85f},
    {Effect::TossLand, 16000, 0.85f},
    {Effect::ChainLightningAttack, 17600, 0.8f},
    {Effect::ChainLightningLeap, 7040, 0.7f},
    {Effect::YoyoAttack, 27200, 0.75f},
    {Effect::YoyoStrike, 9600, 0.75f},
    {Effect::LavaForm, 32000, 0.75f},
    {Effect::IceForm, 28800, 0.75f},
    {Effect::Frozen, 25600, 0.75f},
    {Effect::FrozenShatter, 24000, 0.85f},
    {Effect::FrozenCleared, 24000, 0.75f},
    {Effect::Paralyzed, 24000, 0.75f},
    {Effect::ParalyzedCleared, 17600, 0.75f},
    {Effect::AngryUp, 24000, 0.8f},
    {Effect::AreaPoint, 20800, 0.75f},
    {Effect::AreaPointWin, 54400, 0.8f},
    {Effect::RiftLurkerLash, 20800, 0.8f},
    {Effect::RiftLurkerPull, 25600, 0.8f},
    {Effect::RiftLurkerDamage, 14400, 0.8f},
    {Effect::RiftLurkerDestroyed, 48000, 0.85f},
    {Effect::AbyssFall, 70400, 0.8f},
    {Effect::VoidCrystalDamage, 19200, 0.8f},
    {Effect::VoidCrystalDestroyed, 44800, 0.85f},
    {Effect::QuillhogFling, 17600, 0.8f},
    {Effect::QuillhogStrike, 14400, 0.85f},
    {Effect::QuillhogDamage, 12800, 0.8f},
    {Effect::QuillhogDestroyed, 43200, 0.85f},
    {Effect::PuffcapPuff, 20800, 0.75f},
    {Effect::PuffcapDamage, 12800, 0.75f},
    {Effect::PuffcapDestroyed, 43200, 0.85f},
    {Effect::CinderCrabClack, 16000, 0.8f},
    {Effect::CinderCrabPinch, 17600, 0.85f},
    {Effect::CinderCrabDamage, 12800, 0.8f},
    {Effect::CinderCrabDestroyed, 48000, 0.85f},
    {Effect::MagmaToadSpit, 20800, 0.8f},
    {Effect::MagmaToadSplash, 17600, 0.85f},
    {Effect::MagmaToadDamage, 12800, 0.8f},
    {Effect::MagmaToadDestroyed, 51200, 0.85f},
    {Effect::FrostWispBreath, 19200, 0.8f},
    {Effect::FrostWispFreeze, 19200, 0.8f},
    {Effect::FrostWispDamage, 14400, 0.8f},
    {Effect::FrostWispDestroyed, 48000, 0.85f},
    {Effect::SnowHareLeap, 17600, 0.8f},
    {Effect::SnowHareKick, 14400, 0.85f},
    {Effect::SnowHareDamage, 11200, 0.8f},
    {Effect::SnowHareDestroyed, 35200, 0.85f},
    {Effect::PhaseShadeSwap, 27200, 0.8f},
    {Effect::PhaseShadeDamage, 14400, 0.8f},
    {Effect::PhaseShadeDestroyed, 51200, 0.85f},
    {Effect::ShardbackStrikeBack, 19200, 0.8f},
    {Effect::ShardbackDamage, 14400, 0.8f},
    {Effect::ShardbackDestroyed, 51200, 0.85f},
    {Effect::DualCannonAttack, 19200, 0.85f},
    {Effect::WindTunnelAttack, 22400, 0.8f},
    {Effect::WindGust, 27200, 0.75f},
};
// Adding an effect without a row, or a row without an effect, stops the build. This also keeps
// kSounds[n] inside the array in both loops that run to kEffectCount. It proves the count only;
// the order is checked when the length test runs, and the two together mean that each effect has
// exactly one row.
static_assert(std::size(kSounds) == kEffectCount);

TEST(Effects, LengthAndPeakOfEverySound) {
    std::size_t total = 0;
    for (std::size_t n = 0; n < kEffectCount; ++n) {
        const auto& s = kSounds[n];
        // ASSERT ends the test at the first row out of place, because one missing or extra row
        // shifts all those after it and would repeat the same failure for each. The repeat test
        // relies on this order when it reads a peak by number.
        ASSERT_EQ(static_cast<std::size_t>(s.effect), n);
        // One render serves the length, the total and the peak, so all three describe the same
        // samples.
        const Pcm pcm = render(s.effect);
        EXPECT_EQ(pcm.samples.size(), s.samples) << id(s.effect);
        total += pcm.samples.size();
        int loudest = 0;
        // The absolute value is taken in int, since that of -32768 is 32768, which a 16-bit sample
        // cannot hold. Negative and positive swings count alike, so the peak may lie on either
        // side of zero.
        for (std::int16_t v : pcm.samples) loudest = std::max(loudest, std::abs(static_cast<int>(v)));
        // The loudest sample lands on the peak, give or take the last bit of the scaling.
        const int expected = engine::saturating_cast<int>(s.peak * 32767.0f);
        EXPECT_LE(loudest, expected) << id(s.effect);
        EXPECT_GE(loudest, expected - 1) << id(s.effect);
    }
    // The sum is taken from the rendered sounds and not from the table. If a recipe and its row
    // are both made 320 samples longer, the row check still passes and this line fails until the
    // total is raised by 320 as well.
    EXPECT_EQ(total, 3624640u);
}

// A 64-bit FNV-1a digest of the samples, low byte first.
std::uint64_t digest(const Pcm& pcm) {
    // This is the standard 64-bit FNV offset basis, and it is also the digest of a sound without
    // samples. Since the state is carried from byte to byte, the order of the samples matters as
    // well as their values.
    std::uint64_t h = 14695981039346656037ull;
    for (std::int16_t s : pcm.samples) {
        // The conversion keeps the bit pattern: -2 becomes 65534, or 0xFFFE, and feeds 0xFE and
        // then 0xFF. Taking the bytes by shifting, and not from memory, gives the same digest on
        // machines of either byte order.
        const auto u = static_cast<std::uint16_t>(s);
        for (int k = 0; k < 2; ++k) {
            // The xor has to come before the multiplication. The other order is plain FNV-1, which
            // would change the digests in the table.
            h ^= static_cast<std::uint8_t>(u >> (8 * k));
            // The product wraps modulo 2^64, which is well defined for unsigned integers and part
            // of the algorithm. The multiplier is odd, so no step merges two different states: two
            // sounds of equal length that differ in a single byte always get different digests.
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
    // The rows need not follow the enum, because each one renders the effect it names; FlagPickup,
    // for example, comes straight after ShieldPickup. Every effect has one row here, but nothing
    // compares the size of this table with kEffectCount, so the row for a new effect has to be
    // added by hand.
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
        {Effect::GolemThrow, 14726121854962292384ull},
        {Effect::GolemStrike, 8773565395752363096ull},
        {Effect::GolemDamage, 1950465283178027720ull},
        {Effect::GolemDestroyed, 8178810771013899859ull},
        {Effect::RockShove, 17802728936797839102ull},
        {Effect::YetiCharge, 4634195007025141002ull},
        {Effect::YetiStrike, 17703117739240048278ull},
        {Effect::YetiDamage, 13032884126372895756ull},
        {Effect::YetiDestroyed, 3463164022518847275ull},
        {Effect::IceCrack, 12633801757795762497ull},
        {Effect::IceFreeze, 17239021571470064351ull},
        {Effect::IceBlockShove, 7598985802824968506ull},
        {Effect::IceBlockDamage, 12868259051877287379ull},
        {Effect::IceBlockDestroyed, 7239049939457448174ull},
        {Effect::CarePackagePickup, 7136315826105804355ull},
        {Effect::LavaForm, 3422088347576866388ull},
        {Effect::IceForm, 13018871895091494223ull},
        {Effect::Frozen, 4698010704177087190ull},
        {Effect::FrozenShatter, 9794957189110807130ull},
        {Effect::FrozenCleared, 15720713303351227969ull},
        {Effect::Paralyzed, 2214370055407973039ull},
        {Effect::ParalyzedCleared, 11859303691075687079ull},
        {Effect::AngryUp, 13516533612621201808ull},
        {Effect::RiftLurkerLash, 11463889539312317135ull},
        {Effect::RiftLurkerPull, 2299927066674028508ull},
        {Effect::RiftLurkerDamage, 3094520625266459149ull},
        {Effect::RiftLurkerDestroyed, 15127539747498394750ull},
        {Effect::AbyssFall, 14418524959781889804ull},
        {Effect::VoidCrystalDamage, 8232923050137698777ull},
        {Effect::VoidCrystalDestroyed, 3878575120377138502ull},
        {Effect::QuillhogFling, 16479166728847737968ull},
        {Effect::QuillhogStrike, 6277524492595653405ull},
        {Effect::QuillhogDamage, 5233115068493238582ull},
        {Effect::QuillhogDestroyed, 18359503195214023547ull},
        {Effect::PuffcapPuff, 17964075404960974978ull},
        {Effect::PuffcapDamage, 13871947915459511319ull},
        {Effect::PuffcapDestroyed, 3897117220552580070ull},
        {Effect::CinderCrabClack, 561120407340801666ull},
        {Effect::CinderCrabPinch, 10269090468769927751ull},
        {Effect::CinderCrabDamage, 3993864320433563901ull},
        {Effect::CinderCrabDestroyed, 6819962773281035221ull},
        {Effect::MagmaToadSpit, 9971750940152414832ull},
        {Effect::MagmaToadSplash, 11376349694377792150ull},
        {Effect::MagmaToadDamage, 4760392678511988771ull},
        {Effect::MagmaToadDestroyed, 1011598991906000636ull},
        {Effect::FrostWispBreath, 5519160615039265721ull},
        {Effect::FrostWispFreeze, 11309104989903629578ull},
        {Effect::FrostWispDamage, 10265600103892690901ull},
        {Effect::FrostWispDestroyed, 4017588175462169129ull},
        {Effect::SnowHareLeap, 10673737800578576887ull},
        {Effect::SnowHareKick, 4565085413495834779ull},
        {Effect::SnowHareDamage, 11263572425829851517ull},
        {Effect::SnowHareDestroyed, 7731893217299553165ull},
        {Effect::PhaseShadeSwap, 6490201584600547946ull},
        {Effect::PhaseShadeDamage, 12675239669238434984ull},
        {Effect::PhaseShadeDestroyed, 8249706653796693638ull},
        {Effect::ShardbackStrikeBack, 9802485484390323877ull},
        {Effect::ShardbackDamage, 14715680704364864268ull},
        {Effect::ShardbackDestroyed, 470749819717953455ull},
        {Effect::Splash, 9375970058271961284ull},
        {Effect::Drown, 5852536330787719529ull},
        {Effect::LavaBurn, 14433748418489152239ull},
        {Effect::NailAttack, 7397259382587972073ull},
        {Effect::NailStrike, 16182528965472766789ull},
        {Effect::SmokeAttack, 2992610778898432322ull},
        {Effect::SmokeBurst, 4233445240132483453ull},
        {Effect::SmokeSettle, 12617003095596191095ull},
        {Effect::TorchAttack, 10860230333836976493ull},
        {Effect::FireCatch, 16303886321271111371ull},
        {Effect::BurnTick, 7810007232571538864ull},
        {Effect::BurnCleared, 815177381106008516ull},
        {Effect::SmackAttack, 4596178629984740819ull},
        {Effect::SmackStrike, 11524458923402022561ull},
        {Effect::SmackFlip, 12341058859373780614ull},
        {Effect::SmackDisarm, 4265356849774893796ull},
        {Effect::DaggerAttack, 11181095914559785272ull},
        {Effect::DaggerStrike, 8746657940804769292ull},
        {Effect::GrappleFire, 6145949261353208582ull},
        {Effect::GrappleBite, 7087787458412305666ull},
        {Effect::GrappleReel, 100307277409770668ull},
        {Effect::BoulderThrow, 14656163980885450363ull},
        {Effect::BoulderStrike, 6361370434312337072ull},
        {Effect::BoulderLand, 13256378143519293816ull},
        {Effect::LaserAttack, 5061135447360611837ull},
        {Effect::LaserStrike, 2998268390594906371ull},
        {Effect::FreezeAttack, 13883437601525720322ull},
        {Effect::FreezeStrike, 1726388461438033287ull},
        {Effect::StormAttack, 5037554580463606573ull},
        {Effect::StormStrike, 2089048985814714372ull},
        {Effect::FireballAttack, 4302394512451790759ull},
        {Effect::FireballStrike, 14250923930782421644ull},
        {Effect::BerserkerAttack, 12948842745604560623ull},
        {Effect::BerserkerStrike, 10369407593370546009ull},
        {Effect::TaserAttack, 7966855333041060122ull},
        {Effect::TaserStrike, 6652339221343227195ull},
        {Effect::CarePackageCall, 3116660877080156672ull},
        {Effect::CarePackageLand, 12933955263584277441ull},
        {Effect::LavaBombAttack, 3355242389167043377ull},
        {Effect::LavaBombBlast, 14246763770389694983ull},
        {Effect::IceBombAttack, 6443641911048190719ull},
        {Effect::IceBombBlast, 14600838211348162722ull},
        {Effect::RamAttack, 5081426879377420774ull},
        {Effect::FrostCannonAttack, 7839985779469952119ull},
        {Effect::ShieldMortarAttack, 10525423978772280863ull},
        {Effect::SiphonAttack, 4833125698659804567ull},
        {Effect::FlamethrowerAttack, 16648920928144582808ull},
        {Effect::ShockwaveAttack, 1519888541228581472ull},
        {Effect::ScytheAttack, 1262886945217886425ull},
        {Effect::BarricadeAttack, 3297993405187654579ull},
        {Effect::CrossbowAttack, 16694571370164424436ull},
        {Effect::CrossbowStrike, 11758278501580368047ull},
        {Effect::SniperAttack, 8361284640353367442ull},
        {Effect::SniperStrike, 10570005552883982894ull},
        {Effect::SwapAttack, 9756236829438252645ull},
        {Effect::TossAttack, 12844466583371370021ull},
        {Effect::TossLand, 6779800505390530966ull},
        {Effect::ChainLightningAttack, 17755205781137361383ull},
        {Effect::ChainLightningLeap, 5002664754930638954ull},
        {Effect::YoyoAttack, 13699432476472634224ull},
        {Effect::YoyoStrike, 12368430808498559159ull},
        {Effect::AreaPoint, 10144458483762125479ull},
        {Effect::AreaPointWin, 3203504741073148222ull},
        {Effect::DualCannonAttack, 7598314077117734471ull},
        {Effect::WindTunnelAttack, 9257336138594694503ull},
        {Effect::WindGust, 2865337913629734644ull},
    };
    // The digest is taken from the final 16-bit samples, so a difference in the float mix shows
    // only if it survives the conversion. EXPECT lets every row report: a single failing id points
    // to that recipe, while many at once point to something the recipes share, such as a voice or
    // the scaling.
    for (const auto& c : kCases) EXPECT_EQ(digest(render(c.effect)), c.digest) << id(c.effect);
}

// The digest loop renders each sound once, so it does not compare one call with the next. Here the
// two renders of an effect follow each other directly, and anything the first call left behind
// that the second one picks up, such as an advanced noise state, would make them differ.
TEST(Effects, RenderingTwiceGivesTheSameSamples) {
    for (std::size_t n = 0; n < kEffectCount; ++n) {
        const auto effect = static_cast<Effect>(n);
        // A row with a peak of 0 stands for silence, and two silent renders would agree without
        // proving anything. Reading the peak by number is valid because the rows stand in enum
        // order.
        if (kSounds[n].peak == 0.0f) continue;
        // Compares the two results as whole Pcm values. C++ does not fix which of the two calls
        // runs first, and that does not matter here, because both ask for the same effect.
        EXPECT_EQ(render(effect), render(effect)) << id(effect);
    }
}

}  // namespace
}  // namespace zorv_sound
