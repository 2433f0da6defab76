/*
 * Holds the engine's maths functions to exact results, mostly by comparing bit patterns. The float
 * functions are reached by name through call, so the tests are tables or sweeps of rows. Expected
 * values are stored patterns, IEEE special values, or the C library's double results rounded to
 * float where decided finds the rounding beyond doubt. The double pow and cbrt have stored values
 * of their own. Power is compared with the float pow, so its test says nothing about whether pow
 * itself is right.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "engine/maths.hpp"

namespace {

namespace em = engine::maths;

// Patterns are compared because 0.0f == -0.0f holds while 0x00000000 and 0x80000000 differ, so a
// lost sign shows up.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
float from(std::uint32_t b) { return std::bit_cast<float>(b); }

// Arguments go through in table order, so for atan2 the first is the ordinate: a row with 11003305
// and 0.24 expects about pi/2. One-argument functions ignore y.
float call(std::string_view fn, float x, float y) {
    if (fn == "sin") return em::sin(x);
    if (fn == "cos") return em::cos(x);
    if (fn == "exp") return em::exp(x);
    if (fn == "asin") return em::asin(x);
    if (fn == "atan2") return em::atan2(x, y);
    if (fn == "pow") return em::pow(x, y);
    if (fn == "hypot") return em::hypot(x, y);
    // ADD_FAILURE lets the test go on and works in a function that returns a value; FAIL and the
    // ASSERT macros return void and would not compile here.
    ADD_FAILURE() << "no function " << fn;
    return 0.0f;
}

// Correctly rounded results from an independent 400-bit evaluation: the hard cases of the
// tables, inputs where a C library rounds the other way, and the ends of the ranges.
struct Row {
    std::string_view fn;
    std::uint32_t x, y, want;
};
// Neighbouring rows pin the ends of exp: 0x42b17217 still gives a finite float and the next
// pattern gives infinity, while 0xc2cff1b4 gives the smallest subnormal and the next one zero.
// Other rows sit on or beside a rounding tie. 4097 squared is 16785409, halfway between the floats
// 16785408 and 16785410, and the tie goes to the even 16785408. exp(2^-24) lies a hair above the
// midpoint of 1 and its successor, so it must round up.
constexpr Row kRows[] = {
    {"sin", 0x46199998, 0, 0xbeb1fa5d},  // 9830.3984375 -> -0.34761324524879456
    {"cos", 0x5f18b878, 0, 0x3f7f14bb},  // 1.100467763087514e+19 -> 0.996410071849823
    {"cos", 0x6115cb11, 0, 0x3f78142f},  // 1.7269983397793917e+20 -> 0.9690579771995544
    {"sin", 0x39e89769, 0, 0x39e89768},  // 0.00044363297638483346 -> 0.000443632947281003
    {"sin", 0x3a9dd66c, 0, 0x3a9dd669},  // 0.001204205211251974 -> 0.0012042048620060086
    {"cos", 0x3a0f1bbd, 0, 0x3f7ffffd},  // 0.0005459150415845215 -> 0.9999998211860657
    {"asin", 0x3a5352ae, 0, 0x3a5352af},  // 0.0008061331463977695 -> 0.0008061332046054304
    {"asin", 0x3a7a8d13, 0, 0x3a7a8d15},  // 0.0009557764860801399 -> 0.0009557766024954617
    {"sin", 0x7f7fffff, 0, 0xbf0599b3},  // 3.4028234663852886e+38 -> -0.5218765139579773
    {"cos", 0x7f7fffff, 0, 0x3f5a5f96},  // 3.4028234663852886e+38 -> 0.8530210256576538
    {"sin", 0x64078678, 0, 0xbf3becc4},  // 9.999999778196308e+21 -> -0.734081506729126
    {"sin", 0x3fc90fdb, 0, 0x3f800000},  // 1.5707963705062866 -> 1.0
    {"cos", 0x3fc90fdb, 0, 0xb33bbd2e},  // 1.5707963705062866 -> -4.371138828673793e-08
    {"sin", 0x40490fdb, 0, 0xb3bbbd2e},  // 3.1415927410125732 -> -8.742277657347586e-08
    {"sin", 0x471c4000, 0, 0x3f72506c},  // 40000.0 -> 0.9465396404266357
    {"cos", 0x4b800000, 0, 0x3f2056b4},  // 16777216.0 -> 0.6263229846954346
    {"exp", 0x42b17217, 0, 0x7f7fff84},  // 88.72283172607422 -> 3.402798519021476e+38
    {"exp", 0x42b17218, 0, 0x7f800000},  // 88.72283935546875 -> inf
    {"exp", 0xc2aeac50, 0, 0x007fffe6},  // -87.3365478515625 -> 1.1754907074462803e-38
    {"exp", 0xc2cff1b4, 0, 0x00000001},  // -103.97207641601562 -> 1.401298464324817e-45
    {"exp", 0xc2cff1b5, 0, 0x00000000},  // -103.97208404541016 -> 0.0
    {"exp", 0x33800000, 0, 0x3f800001},  // 5.960464477539063e-08 -> 1.0000001192092896
    {"exp", 0xb3000000, 0, 0x3f800000},  // -2.9802322387695312e-08 -> 1.0
    {"asin", 0x3f7fffff, 0, 0x3fc9048a},  // 0.9999999403953552 -> 1.570451021194458
    {"asin", 0x3f3504f3, 0, 0x3f490fda},  // 0.7071067690849304 -> 0.7853981256484985
    {"asin", 0x35800000, 0, 0x35800000},  // 9.5367431640625e-07 -> 9.5367431640625e-07
    {"atan2", 0x4b27e5a9, 0x3e7784be, 0x3fc90fda},  // 11003305.0, 0.24171730875968933 -> 1.570796251296997
    {"atan2", 0x3f861598, 0x3fcb883e, 0x3f152086},  // 1.0475339889526367, 1.5900952816009521 -> 0.5825275182723999
    {"atan2", 0xbb9357ea, 0x3b8e1441, 0xbf4db7c1},  // -0.004496564157307148, 0.004335910547524691 -> -0.8035851120948792
    {"atan2", 0x3f800000, 0x3f800000, 0x3f490fdb},  // 1.0, 1.0 -> 0.7853981852531433
    {"atan2", 0x0d800000, 0x7f000000, 0x00000000},  // 7.888609052210118e-31, 1.7014118346046923e+38 -> 0.0
    {"pow", 0x3fec1981, 0x3f12ee63, 0x3fb5e47c},  // 1.844528317451477, 0.5739499926567078 -> 1.4210352897644043
    {"pow", 0x409abaf2, 0xc1f75456, 0x1c512eb5},  // 4.835320472717285, -30.916179656982422 -> 6.921266663243297e-22
    {"pow", 0x3f0c90b3, 0xc242cb11, 0x548b0a5f},  // 0.5490829348564148, -48.698307037353516 -> 4777395617792.0
    {"pow", 0x45800800, 0x40000000, 0x4b801000},  // 4097.0, 2.0 -> 16785408.0
    {"pow", 0x40000000, 0x3daaaaab, 0x3f879c7d},  // 2.0, 0.0833333358168602 -> 1.0594631433486938
    {"pow", 0x3f400000, 0x3f19999a, 0x3f576a57},  // 0.75, 0.6000000238418579 -> 0.8414663672447205
    {"hypot", 0x1377a72b, 0x10b85324, 0x1377b851},  // 3.125820314630444e-27, 7.270330169575914e-29 -> 3.12666579787603e-27
    {"hypot", 0x40400000, 0x40800000, 0x40a00000},  // 3.0, 4.0 -> 5.0
    {"hypot", 0x7f7fffff, 0x3f800000, 0x7f7fffff},  // 3.4028234663852886e+38, 1.0 -> 3.4028234663852886e+38
    {"hypot", 0x00000001, 0x00000001, 0x00000001},  // 1.401298464324817e-45, 1.401298464324817e-45 -> 1.401298464324817e-45
    {"hypot", 0x7f7fffff, 0x7f7fffff, 0x7f800000},  // 3.4028234663852886e+38, 3.4028234663852886e+38 -> inf
};

TEST(Maths, CorrectlyRoundedAtHardAndEdgeInputs) {
    for (const auto& r : kRows) {
        const float got = call(r.fn, from(r.x), from(r.y));
        EXPECT_EQ(bits(got), r.want) << r.fn << std::hexfloat << " " << from(r.x) << " " << from(r.y) << " gave "
                                     << got << ", not " << from(r.want);
    }
}

TEST(Maths, SpecialValuesFollowIeee) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float pi = 0x1.921fb6p+1f, half_pi = 0x1.921fb6p+0f;
    struct Case { std::string_view fn; float x, y, want; };
    // Some rows look odd but follow from the float inputs. 1.0f / 3.0f is not an integer, so a
    // negative base gives NaN. 2^-150 is half the smallest subnormal 2^-149, and that tie goes to
    // the even zero. hypot of an infinity and a NaN is infinite, and pow of 1 with a NaN exponent,
    // or of NaN with a zero exponent, is 1.
    const Case cases[] = {
        {"sin", -0.0f, 0, -0.0f},     {"sin", inf, 0, nan},          {"sin", nan, 0, nan},
        {"cos", -0.0f, 0, 1.0f},      {"cos", -inf, 0, nan},         {"exp", -inf, 0, 0.0f},
        {"exp", inf, 0, inf},         {"exp", 89.0f, 0, inf},        {"exp", -0.0f, 0, 1.0f},
        {"asin", -0.0f, 0, -0.0f},    {"asin", -1.0f, 0, -half_pi},  {"asin", 1.0000001f, 0, nan},
        {"atan2", 0.0f, -0.0f, pi},   {"atan2", -0.0f, -1.0f, -pi},  {"atan2", -0.0f, 0.0f, -0.0f},
        {"atan2", 1.0f, 0.0f, half_pi}, {"atan2", -inf, inf, -0x1.921fb6p-1f},
        {"atan2", inf, -inf, 0x1.2d97c8p+1f}, {"atan2", 1.0f, -inf, pi}, {"atan2", nan, 1.0f, nan},
        {"hypot", inf, nan, inf},     {"hypot", nan, 1.0f, nan},     {"hypot", -0.0f, 0.0f, 0.0f},
        {"hypot", 3e38f, 3e38f, inf},
        {"pow", nan, 0.0f, 1.0f},     {"pow", 1.0f, nan, 1.0f},      {"pow", -1.0f, inf, 1.0f},
        {"pow", -8.0f, 1.0f / 3.0f, nan}, {"pow", -2.0f, 3.0f, -8.0f}, {"pow", -0.0f, -3.0f, -inf},
        {"pow", -0.0f, 0.5f, 0.0f},   {"pow", 0.5f, inf, 0.0f},      {"pow", -inf, 3.0f, -inf},
        {"pow", 2.0f, -150.0f, 0.0f}, {"pow", 2.0f, 128.0f, inf},    {"pow", 2.0f, -149.0f, 0x1p-149f},
    };
    for (const auto& c : cases) {
        const float got = call(c.fn, c.x, c.y);
        // NaN has many patterns, so any of them passes; everything else, signed zeros included,
        // must match bit for bit.
        if (std::isnan(c.want)) {
            EXPECT_TRUE(std::isnan(got)) << c.fn << " " << c.x << " " << c.y;
        } else {
            EXPECT_EQ(bits(got), bits(c.want)) << c.fn << std::hexfloat << " " << c.x << " " << c.y << " gave " << got;
        }
    }
}

// The C library's double function decides the float result wherever it lies well clear of a
// float midpoint (any C library is that accurate); the rest are skipped.
bool decided(double v, float& want) {
    // want is written even when the answer is false, so callers must look at the result before
    // using it.
    want = static_cast<float>(v);
    if (!std::isfinite(want) || want == 0.0f || static_cast<double>(want) == v) return true;
    // The float on the far side of v from want, so v lies between the two. INFINITY is a float,
    // which selects the float nextafter; the double one would step far too little.
    const double other = static_cast<double>(std::nextafter(want, static_cast<double>(want) < v ? INFINITY : -INFINITY));
    const double mid = 0.5 * (static_cast<double>(want) + other);
    // The margin is 2^-30 of v, about 2^23 times a double's own rounding error, which leaves ample
    // room for the library's. Just above 1 floats are 2^-23 apart and the refused band is 2^-29
    // wide, so about one value in 64 is skipped.
    return std::fabs(v - mid) > 0x1p-30 * std::fabs(v);
}

TEST(Maths, OneArgumentFunctionsAgreeWithDoublePrecisionOverASweep) {
    // Lambdas without captures convert to plain function pointers and fix the double overload; the
    // bare name std::sin would be ambiguous among its overloads in some uses.
    struct Range { std::string_view fn; double (*reference)(double); float lo, hi; };
    const Range ranges[] = {
        {"sin", [](double x) { return std::sin(x); }, -65536.0f, 65536.0f},
        {"cos", [](double x) { return std::cos(x); }, -65536.0f, 65536.0f},
        {"sin", [](double x) { return std::sin(x); }, -0.01f, 0.01f},
        {"exp", [](double x) { return std::exp(x); }, -104.0f, 89.0f},
        {"exp", [](double x) { return std::exp(x); }, -0.001f, 0.001f},
        {"asin", [](double x) { return std::asin(x); }, -1.0f, 1.0f},
    };
    for (const auto& r : ranges) {
        int checked = 0, wrong = 0;
        // Every 997th float bit pattern up to the largest magnitude, either sign.
        const float top = std::fmax(-r.lo, r.hi);
        // Patterns of non-negative floats rise with their values, so stepping the pattern gives
        // every power of two about the same share, 8388608 / 997 or some 8414 samples, and small
        // inputs are covered as densely as large ones. For asin, whose top is 1.0f or 0x3f800000,
        // that makes 1068559 magnitudes.
        for (std::uint32_t i = 0; i <= bits(top); i += 997) {
            for (const float x : {from(i), -from(i)}) {
                float want = 0;
                // The range test matters where the ends are uneven: exp runs from -104 to 89, so
                // top is 104 and an x of 100 has to be dropped.
                if (x < r.lo || x > r.hi || !decided(r.reference(x), want)) continue;
                ++checked;
                // The right side of && runs only on a mismatch, so wrong counts every one while
                // only the first five are printed.
                if (bits(call(r.fn, x, 0.0f)) != bits(want) && ++wrong <= 5)
                    ADD_FAILURE() << r.fn << std::hexfloat << " " << x << " gave " << call(r.fn, x, 0.0f) << ", not " << want;
            }
        }
        EXPECT_EQ(wrong, 0) << r.fn;
        // Guards against a sweep that passes because nearly everything was skipped.
        EXPECT_GT(checked, 10000) << r.fn;
    }
}

TEST(Maths, TwoArgumentFunctionsAgreeWithDoublePrecisionOverAGrid) {
    struct Pair { std::string_view fn; double (*reference)(double, double); float x0, x1, y0, y1; };
    // Bases for pow stay positive: a negative one with a fractional exponent gives NaN, which
    // decided accepts and a comparison of bits might then reject.
    const Pair pairs[] = {
        {"atan2", [](double y, double x) { return std::atan2(y, x); }, -40.0f, 40.0f, -40.0f, 40.0f},
        {"pow", [](double x, double y) { return std::pow(x, y); }, 0.001f, 40.0f, -6.0f, 6.0f},
        {"hypot", [](double x, double y) { return std::hypot(x, y); }, -1e5f, 1e5f, -3.0f, 3.0f},
    };
    for (const auto& p : pairs) {
        int checked = 0, wrong = 0;
        // 401 by 401 steps make 160801 points, so the floor of 100000 below allows for those that
        // decided skips.
        for (int i = 0; i <= 400; ++i) {
            for (int j = 0; j <= 400; ++j) {
                // Irrational steps, so the grid meets few exact or symmetric values.
                const float x = p.x0 + (p.x1 - p.x0) * std::fmod(static_cast<float>(i) * 0.6180339f, 1.0f);
                // fmod keeps the fraction in [0, 1), so y stays within its range. For pow at j = 3
                // the product is about 1.24264, the fraction 0.24264 and y about -3.088.
                const float y = p.y0 + (p.y1 - p.y0) * std::fmod(static_cast<float>(j) * 0.4142135f, 1.0f);
                float want = 0;
                if (!decided(p.reference(x, y), want)) continue;
                ++checked;
                if (bits(call(p.fn, x, y)) != bits(want) && ++wrong <= 5)
                    ADD_FAILURE() << p.fn << std::hexfloat << " " << x << " " << y << " gave " << call(p.fn, x, y)
                                  << ", not " << want;
            }
        }
        EXPECT_EQ(wrong, 0) << p.fn;
        EXPECT_GT(checked, 100000) << p.fn;
    }
}

// The palette's powers, against 300-bit values rounded to double: cbrt is correctly rounded,
// pow within one ulp.
TEST(Maths, DoublePowAndCbrtMatchCorrectlyRoundedValues) {
    struct Case { bool pow; double x, y, want; };
    // The pow exponents are 2.4 and its inverse, 1/2.4: 0.5 to the latter is about 0.749. Rows
    // marked false test cbrt and leave y unused; the last two have exponents near -997 and 998,
    // far outside float range.
    constexpr Case cases[] = {
    {true, 0x1.7d03aff8c4990p-4, 0x1.3333333333333p+1, 0x1.b6a31b5259c99p-9},
    {true, 0x1.47890d4c6370dp-3, 0x1.3333333333333p+1, 0x1.929a88d67b521p-7},
    {true, 0x1.a2e330d70ede6p-3, 0x1.3333333333333p+1, 0x1.6b4c0380d2deep-6},
    {true, 0x1.b9b9b9b9b9b9cp-3, 0x1.3333333333333p+1, 0x1.9ca95898dc8b5p-6},
    {true, 0x1.3c056c8d4f6f0p-2, 0x1.3333333333333p+1, 0x1.e7841cb4f16dfp-5},
    {true, 0x1.0e4c2ca11a6e3p-1, 0x1.3333333333333p+1, 0x1.ba1511e3e632dp-3},
    {true, 0x1.82640f2154497p-1, 0x1.3333333333333p+1, 0x1.048c17ad3c04bp-1},
    {true, 0x1.fe18c9ed1c6dcp-1, 0x1.3333333333333p+1, 0x1.fb71bbec33ab2p-1},
    {true, 0x1.9a5f9236cec92p-9, 0x1.aaaaaaaaaaaabp-2, 0x1.7295f74f86b6bp-4},
    {true, 0x1.999999999999ap-5, 0x1.aaaaaaaaaaaabp-2, 0x1.25e72fb54ec06p-2},
    {true, 0x1.b645a1cac0831p-3, 0x1.aaaaaaaaaaaabp-2, 0x1.0d530bd523229p-1},
    {true, 0x1.0000000000000p-1, 0x1.aaaaaaaaaaaabp-2, 0x1.7f910d768cfb0p-1},
    {true, 0x1.75c28f5c28f5cp-1, 0x1.aaaaaaaaaaaabp-2, 0x1.c113cd4f4baf1p-1},
    {true, 0x1.ff7ced916872bp-1, 0x1.aaaaaaaaaaaabp-2, 0x1.ffc95ee81ea43p-1},
    {false, 0x1.47890d4c6370dp-3, 0x0.0p+0, 0x1.15ea5b9dde4a6p-1},
    {false, 0x1.b9b9b9b9b9b9cp-3, 0x0.0p+0, 0x1.330d1b5d90a0dp-1},
    {false, 0x1.d7dbf487fcb92p-8, 0x0.0p+0, 0x1.8b76e6526d186p-3},
    {false, 0x1.3333333333333p-2, 0x0.0p+0, 0x1.56bfea66ef78dp-1},
    {false, 0x1.9fe5c91d14e3cp-1, 0x0.0p+0, 0x1.ddb8e3aaac2aep-1},
    {false, 0x1.56e1fc2f8f359p-997, 0x0.0p+0, 0x1.bff2ee48e0530p-333},
    {false, 0x1.ddd4baa009303p+998, 0x0.0p+0, 0x1.f458dd01a5991p+332},
    };
    for (const auto& c : cases) {
        if (c.pow) {
            // The gap to the next double above want, which works as a tolerance because every
            // stored want is positive and finite.
            const double ulp = std::nextafter(c.want, INFINITY) - c.want;
            EXPECT_LE(std::fabs(em::pow(c.x, c.y) - c.want), ulp) << std::hexfloat << c.x << " " << c.y;
        } else {
            EXPECT_EQ(em::cbrt(c.x), c.want) << std::hexfloat << c.x;
        }
    }
    // Results that are exact in double get no tolerance. 1074 is 3 times 358, so the cube root of
    // the smallest subnormal is exactly 2^-358, and pow must reach that subnormal without flushing
    // it to zero.
    EXPECT_EQ(em::cbrt(27.0), 3.0);
    EXPECT_EQ(em::cbrt(-0.125), -0.5);
    EXPECT_EQ(em::cbrt(0x1p-1074), 0x1p-358);
    EXPECT_EQ(em::pow(2.0, -1074.0), 0x1p-1074);
    EXPECT_EQ(em::pow(10.0, 2.0), 100.0);
    EXPECT_EQ(em::pow(0.25, 0.5), 0.5);
}

}  // namespace

// A kept base gives pow's own bits for every exponent, the special ones included, and a base
// pow treats specially (negative, zero, one, infinite, NaN) goes through pow itself.
TEST(Maths, PowerWithAKeptBaseIsPowBitForBit) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float bases[] = {0x1p-149f, 1e-30f, 0.3f, 0.5f, 0.9999999f, 1.0f, 1.0000001f, 1.5f, 2.0f,
                           3.7f, 1e30f, -2.0f, -0.5f, 0.0f, -0.0f, inf, -inf, nan};
    const float specials[] = {0.0f, -0.0f, 1.0f, 2.0f, -1.0f, 0.5f, 3.0f, inf, -inf, nan, 1e-45f, 150.0f, -150.0f};
    for (const float x : bases) {
        // One object serves all 8111 exponents of its base, so a call that disturbed the kept
        // state would show in a later one.
        const em::Power power(x);
        const auto same = [&](float y) {
            const float want = em::pow(x, y), got = power(y);
            if (std::isnan(want)) EXPECT_TRUE(std::isnan(got)) << std::hexfloat << x << " " << y;
            else EXPECT_EQ(bits(got), bits(want)) << std::hexfloat << x << " " << y;
        };
        for (const float y : specials) same(y);
        // A glide's exponents: every step of t / glide in [0, 1], and a sweep well past it.
        for (int i = 0; i <= 4096; ++i) same(static_cast<float>(i) / 4096.0f);
        // Reaches about 27.4 either side of zero, so large bases and small ones also run into
        // overflow and underflow.
        for (int i = -2000; i <= 2000; ++i) same(static_cast<float>(i) * 0.0137f);
    }
}
