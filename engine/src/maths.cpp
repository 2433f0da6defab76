#include "engine/maths.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "maths_hard_cases.hpp"

// Only +, -, *, / and sqrt, each correctly rounded by IEEE 754, and exact operations
// (floor, fabs, bit moves). The build's -ffp-contract=off keeps every product rounded on its own.

namespace engine::maths {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// pi/2, pi/4, pi, ln 2 and 1/ln 2 as a double plus the rest.
constexpr double kPio2Hi = 0x1.921fb54442d18p+0, kPio2Lo = 0x1.1a62633145c07p-54;
constexpr double kPiHi = 0x1.921fb54442d18p+1, kPiLo = 0x1.1a62633145c07p-53;
constexpr double kPio4Hi = 0x1.921fb54442d18p-1;
constexpr double kLn2Hi = 0x1.62e42fefa39efp-1, kLn2Lo = 0x1.abc9e3b39803fp-56;
constexpr double kInvLn2Hi = 0x1.71547652b82fep+0, kInvLn2Lo = 0x1.777d0ffda0d24p-56;

// 2/pi in pieces of 28 bits: a float (24 bits) times a piece is exact in double.
constexpr double kTwoOverPi[] = {
    0x1.45f306c000000p-1,   0x1.c9c882a000000p-29,  0x1.4fe13a8000000p-59,  0x1.f47d4d0000000p-86,
    0x1.bb81b6c000000p-113, 0x1.4acc9e0000000p-143, 0x1.0e4107c000000p-170, 0x1.ca2c756000000p-197,
    0x1.bd778ac000000p-225, 0x1.b7246e0000000p-256,
};

// atan(j/8) for j = 1..8, as a double plus the rest.
constexpr double kAtanHi[] = {0x1.fd5ba9aac2f6ep-4, 0x1.f5b75f92c80ddp-3, 0x1.6f61941e4def1p-2,
                              0x1.dac670561bb4fp-2, 0x1.1e00babdefeb4p-1, 0x1.4978fa3269ee1p-1,
                              0x1.700a7c5784634p-1, 0x1.921fb54442d18p-1};
constexpr double kAtanLo[] = {-0x1.cd37686760c17p-59, 0x1.8ab6e3cf7afbdp-57, -0x1.c63aae6f6e918p-56,
                              0x1.a2b7f222f65e2p-56,  -0x1.928df287a668fp-58, 0x1.2419a87f2a458p-56,
                              -0x1.8c34d25aadef6p-56, 0x1.1a62633145c07p-55};

// Taylor coefficients, each the exact rational rounded to double.
constexpr double kSin[] = {-0x1.5555555555555p-3,  0x1.1111111111111p-7,  -0x1.a01a01a01a01ap-13,
                           0x1.71de3a556c734p-19,  -0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33,
                           -0x1.ae7f3e733b81fp-41, 0x1.952c77030ad4ap-49, -0x1.2f49b46814157p-57};
constexpr double kCos[] = {0x1.5555555555555p-5,   -0x1.6c16c16c16c17p-10, 0x1.a01a01a01a01ap-16,
                           -0x1.27e4fb7789f5cp-22, 0x1.1eed8eff8d898p-29,  -0x1.93974a8c07c9dp-37,
                           0x1.ae7f3e733b81fp-45,  -0x1.6827863b97d97p-53, 0x1.e542ba4020225p-62};
constexpr double kExp[] = {0x1.0000000000000p-1, 0x1.5555555555555p-3,  0x1.5555555555555p-5,
                           0x1.1111111111111p-7, 0x1.6c16c16c16c17p-10, 0x1.a01a01a01a01ap-13,
                           0x1.a01a01a01a01ap-16, 0x1.71de3a556c734p-19, 0x1.27e4fb7789f5cp-22,
                           0x1.ae64567f544e4p-26, 0x1.1eed8eff8d898p-29, 0x1.6124613a86d09p-33,
                           0x1.93974a8c07c9dp-37};
constexpr double kAtan[] = {-0x1.5555555555555p-2, 0x1.999999999999ap-3,  -0x1.2492492492492p-3,
                            0x1.c71c71c71c71cp-4,  -0x1.745d1745d1746p-4, 0x1.3b13b13b13b14p-4,
                            -0x1.1111111111111p-4, 0x1.e1e1e1e1e1e1ep-5};
// 2/(2n+1) for n = 1..13: ln((1+s)/(1-s)) = 2s + s^3 (2/3 + 2/5 s^2 + ...).
constexpr double kAtanh[] = {0x1.5555555555555p-1, 0x1.999999999999ap-2, 0x1.2492492492492p-2,
                             0x1.c71c71c71c71cp-3, 0x1.745d1745d1746p-3, 0x1.3b13b13b13b14p-3,
                             0x1.1111111111111p-3, 0x1.e1e1e1e1e1e1ep-4, 0x1.af286bca1af28p-4,
                             0x1.8618618618618p-4, 0x1.642c8590b2164p-4, 0x1.47ae147ae147bp-4,
                             0x1.2f684bda12f68p-4};

template <std::size_t N>
double horner(const double (&c)[N], double z) {
    double p = c[N - 1];
    for (std::size_t i = N - 1; i-- > 0;) p = p * z + c[i];
    return p;
}

// A value as an unevaluated sum hi + lo with |lo| <= ulp(hi) / 2.
struct Wide {
    double hi, lo;
};

Wide two_sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// Needs |a| >= |b|.
Wide fast_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

Wide split(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

Wide two_product(double a, double b) {
    const double p = a * b;
    const Wide x = split(a), y = split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

// sin and cos of y = hi + lo, |y| <= pi/4 (a little more after reduction).
double sin_kernel(Wide y) {
    const double z = y.hi * y.hi;
    const double tail = y.hi * z * horner(kSin, z);
    // sin(hi + lo) = sin(hi) + lo cos(hi), and cos(hi) = 1 - z/2 to the accuracy lo needs.
    return y.hi + (tail + y.lo * (1.0 - 0.5 * z));
}

double cos_kernel(Wide y) {
    const Wide z = two_product(y.hi, y.hi);
    const double z2 = z.hi + 2.0 * y.hi * y.lo + z.lo;
    // cos = 1 - z/2 + z^2 (1/24 - ...), with z/2 kept exact.
    const double half = 0.5 * z.hi;
    const double rest = (0.5 * (z2 - z.hi)) - z.hi * z.hi * horner(kCos, z.hi);
    const Wide w = fast_two_sum(1.0, -half);
    return w.hi + (w.lo - rest);
}

// x = (k + f) pi/2 with k mod 4 in quadrant and f in [-1/2, 1/2], for finite |x| > pi/4.
struct Reduced {
    std::uint32_t quadrant;
    Wide y;  // f pi/2
};

Reduced reduce(double x) {
    // Pieces of 2/pi whose products with x are multiples of 4 change nothing mod 4.
    const int e = std::ilogb(x);
    std::size_t first = 0;
    while (28 * static_cast<int>(first) <= e - 53) ++first;
    Wide sum{0.0, 0.0};
    for (std::size_t j = first; j < first + 6 && j < std::size(kTwoOverPi); ++j) {
        const double p = x * kTwoOverPi[j];
        const double part = p - 4.0 * std::floor(p * 0.25);
        const Wide s = two_sum(sum.hi, part);
        sum.hi = s.hi;
        sum.lo += s.lo;
    }
    sum.hi -= 4.0 * std::floor(sum.hi * 0.25);
    const double k = std::floor(sum.hi + 0.5);
    const Wide f = two_sum(sum.hi - k, sum.lo);
    const Wide p = two_product(f.hi, kPio2Hi);
    const Wide y = fast_two_sum(p.hi, p.lo + (f.hi * kPio2Lo + f.lo * kPio2Hi));
    return {static_cast<std::uint32_t>(k) & 3u, y};
}

// The table holds the inputs whose double value rounds to the wrong float, sorted.
template <std::size_t N>
float settled(const std::array<HardCase, N>& table, float x, double wide) {
    const auto key = std::bit_cast<std::uint32_t>(x);
    const auto at = std::lower_bound(table.begin(), table.end(), key,
                                     [](const HardCase& c, std::uint32_t k) { return c.in < k; });
    return at != table.end() && at->in == key ? std::bit_cast<float>(at->out) : static_cast<float>(wide);
}

// Odd functions keep one row for x and -x.
template <std::size_t N>
float settled_odd(const std::array<HardCase, N>& table, float x, double wide) {
    const float a = settled(table, std::fabs(x), std::signbit(x) ? -wide : wide);
    return std::signbit(x) ? -a : a;
}

// atan t for 0 <= t <= 1: atan(j/8) + atan((t - j/8) / (1 + t j/8)), |u| <= 1/16.
double atan_unit(double t) {
    const int j = static_cast<int>(t * 8.0 + 0.5);
    if (j == 0) return t + t * (t * t) * horner(kAtan, t * t);
    const double c = j * 0.125;
    const double u = (t - c) / (1.0 + t * c);
    const double z = u * u;
    return kAtanHi[j - 1] + (u + (u * z * horner(kAtan, z) + kAtanLo[j - 1]));
}

// atan(y / x) for 0 <= y, x, not both 0: the argument kept in [0, 1].
inline double atan_ratio(double y, double x) {
    return y <= x ? atan_unit(y / x) : (kPio2Hi - atan_unit(x / y)) + kPio2Lo;
}

// log2 x for finite x > 0, to about 2^-59 relative.
Wide log2_wide(double x) {
    int e = 0;
    if (x < 0x1p-1022) {
        x *= 0x1p54;
        e = -54;
    }
    const auto bits = std::bit_cast<std::uint64_t>(x);
    e += static_cast<int>((bits >> 52) & 0x7ff) - 1023;
    double m = std::bit_cast<double>((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
    if (m > 0x1.6a09e667f3bcdp+0) {
        m *= 0.5;
        ++e;
    }
    // s = (m - 1) / (m + 1) as a pair, then ln m = 2 atanh s.
    const double f = m - 1.0;
    const Wide g = two_sum(m, 1.0);
    const double sh = f / g.hi;
    const Wide p = two_product(sh, g.hi);
    const double sl = (((f - p.hi) - p.lo) - sh * g.lo) / g.hi;
    const double z = sh * sh;
    const double tail = sh * z * horner(kAtanh, z);
    const Wide ln = fast_two_sum(2.0 * sh, 2.0 * sl + tail);
    const Wide q = two_product(ln.hi, kInvLn2Hi);
    const Wide l2 = fast_two_sum(q.hi, q.lo + (ln.hi * kInvLn2Lo + ln.lo * kInvLn2Hi));
    const Wide r = two_sum(static_cast<double>(e), l2.hi);
    return fast_two_sum(r.hi, r.lo + l2.lo);
}

// e^(ah + al) = 1 + ah + ah^2 (1/2 + ah/6 + ...) + al (1 + ah), for |ah| <= ln2 / 2.
inline double exp_kernel(double ah, double al) {
    const double q = ah * ah * horner(kExp, ah);
    const Wide one = fast_two_sum(1.0, ah);
    return one.hi + (one.lo + (q + (al + al * ah)));
}

// 2^(hi + lo) for |hi| < 2^11.
double exp2_wide(Wide z) {
    if (z.hi > 1024.5) return kInf;
    if (z.hi < -1080.0) return 0.0;
    const double k = std::floor(z.hi + 0.5);
    const double r = z.hi - k;
    const Wide a = two_product(r, kLn2Hi);
    const double al = a.lo + (r * kLn2Lo + z.lo * kLn2Hi);
    const double v = exp_kernel(a.hi, al);
    // Scale in steps so only the last product can round, into the subnormals.
    int n = static_cast<int>(k);
    double scaled = v;
    if (n > 1000) {
        scaled *= 0x1p1000;
        n -= 1000;
    } else if (n < -1000) {
        scaled *= 0x1p-1000;
        n += 1000;
    }
    return scaled * std::bit_cast<double>(static_cast<std::uint64_t>(n + 1023) << 52);
}

bool odd_integer(double y) {
    if (std::fabs(y) >= 0x1p53) return false;
    const double h = 0.5 * y;
    return std::floor(y) == y && std::floor(h) != h;
}

}  // namespace

namespace detail {

double sin_wide(float x) {
    const double a = std::fabs(static_cast<double>(x));
    if (!(a < kInf)) return kNaN;
    double s = 0.0;
    if (a <= kPio4Hi) {
        s = sin_kernel({a, 0.0});
    } else {
        const Reduced r = reduce(a);
        const double v = (r.quadrant & 1u) != 0 ? cos_kernel(r.y) : sin_kernel(r.y);
        s = (r.quadrant & 2u) != 0 ? -v : v;
    }
    return std::signbit(x) ? -s : s;
}

double cos_wide(float x) {
    const double a = std::fabs(static_cast<double>(x));
    if (!(a < kInf)) return kNaN;
    if (a <= kPio4Hi) return cos_kernel({a, 0.0});
    const Reduced r = reduce(a);
    const double v = (r.quadrant & 1u) != 0 ? sin_kernel(r.y) : cos_kernel(r.y);
    return ((r.quadrant + 1u) & 2u) != 0 ? -v : v;
}

double exp_wide(float x) {
    const double d = x;
    if (d != d) return d;
    if (d > 100.0) return kInf;
    if (d < -110.0) return 0.0;
    // x = k ln2 + r, |r| <= ln2 / 2; k ln2 in two parts with k ln2 exact in the first.
    const double k = std::floor(d * kInvLn2Hi + 0.5);
    const Wide kl = two_product(k, kLn2Hi);
    const Wide r = two_sum(d, -kl.hi);
    const Wide a = fast_two_sum(r.hi, (r.lo - kl.lo) - k * kLn2Lo);
    const double v = exp_kernel(a.hi, a.lo);
    return v * std::bit_cast<double>(static_cast<std::uint64_t>(static_cast<int>(k) + 1023) << 52);
}

double asin_wide(float x) {
    const double a = std::fabs(static_cast<double>(x));
    if (!(a <= 1.0)) return kNaN;
    const double c = std::sqrt((1.0 - a) * (1.0 + a));
    const double t = atan_ratio(a, c);
    return std::signbit(x) ? -t : t;
}

}  // namespace detail

float sin(float x) { return settled_odd(kSinHard, x, detail::sin_wide(x)); }
float cos(float x) { return settled(kCosHard, std::fabs(x), detail::cos_wide(x)); }
float exp(float x) { return settled(kExpHard, x, detail::exp_wide(x)); }
float asin(float x) { return settled_odd(kAsinHard, x, detail::asin_wide(x)); }

float atan2(float y, float x) {
    const double ax = std::fabs(static_cast<double>(x)), ay = std::fabs(static_cast<double>(y));
    if (x != x || y != y) return x + y;
    double t = 0.0;
    if (ay == 0.0) {
        t = std::signbit(x) ? kPiHi : 0.0;
    } else if (ax == kInf || ay == kInf) {
        const double base = ay == kInf ? (ax == kInf ? kPio4Hi : kPio2Hi) : 0.0;
        t = std::signbit(x) ? kPiHi - base : base;
    } else {
        t = atan_ratio(ay, ax);
        if (std::signbit(x)) t = (kPiHi - t) + kPiLo;
    }
    const float r = static_cast<float>(t);
    return std::signbit(y) ? -r : r;
}

float hypot(float x, float y) {
    const double ax = std::fabs(static_cast<double>(x)), ay = std::fabs(static_cast<double>(y));
    if (ax == kInf || ay == kInf) return std::numeric_limits<float>::infinity();
    if (x != x || y != y) return x + y;
    // x^2 and y^2 are exact in double; their sum is kept as a pair.
    const Wide s = two_sum(ax * ax, ay * ay);
    const float r = static_cast<float>(std::sqrt(s.hi));
    if (r == std::numeric_limits<float>::infinity()) return r;
    // The exact root lies between the midpoints around r; a midpoint's square is exact.
    // The sign of (x^2 + y^2) - m^2 for the midpoint m between r and its neighbour.
    const auto beyond = [&](double neighbour) {
        const double m = 0.5 * (static_cast<double>(r) + neighbour);
        return (s.hi - m * m) + s.lo;
    };
    constexpr float kMax = std::numeric_limits<float>::max();
    const double above = beyond(r == kMax ? 0x1p128 : std::nextafter(r, std::numeric_limits<float>::infinity()));
    if (above > 0.0 || (above == 0.0 && (std::bit_cast<std::uint32_t>(r) & 1u) != 0))
        return std::nextafter(r, std::numeric_limits<float>::infinity());
    if (r > 0.0f) {
        const double below = beyond(std::nextafter(r, 0.0f));
        if (below < 0.0 || (below == 0.0 && (std::bit_cast<std::uint32_t>(r) & 1u) != 0))
            return std::nextafter(r, 0.0f);
    }
    return r;
}

float pow(float x, float y) { return static_cast<float>(pow(static_cast<double>(x), static_cast<double>(y))); }

Power::Power(float x) : x_(x) {
    const double d = x;
    if (d > 0.0 && d < kInf && d != 1.0) {
        const Wide l = log2_wide(d);
        log_hi_ = l.hi;
        log_lo_ = l.lo;
        kept_ = true;
    }
}

// The general path of pow(double, double) below, with its logarithm kept; every special
// case goes to pow itself.
float Power::operator()(float y) const {
    const double d = y;
    if (!kept_ || d == 0.0 || d != d || d == 2.0 || std::fabs(d) == kInf) return pow(x_, y);
    const Wide p = two_product(d, log_hi_);
    return static_cast<float>(exp2_wide(fast_two_sum(p.hi, p.lo + d * log_lo_)));
}

double pow(double x, double y) {
    if (y == 0.0 || x == 1.0) return 1.0;
    if (x != x || y != y) return x + y;
    if (y == 2.0) return x * x;
    const double ax = std::fabs(x), ay = std::fabs(y);
    const bool odd = odd_integer(y);
    const bool negative = std::signbit(x) && odd;
    if (std::signbit(x) && x != 0.0 && ax != kInf && std::floor(y) != y) return kNaN;
    double r = 0.0;
    if (ay == kInf) {
        if (ax == 1.0) return 1.0;
        r = (ax > 1.0) == (y > 0.0) ? kInf : 0.0;
    } else if (ax == 0.0) {
        r = y < 0.0 ? kInf : 0.0;
    } else if (ax == kInf) {
        r = y < 0.0 ? 0.0 : kInf;
    } else {
        const Wide l = log2_wide(ax);
        const Wide p = two_product(y, l.hi);
        r = exp2_wide(fast_two_sum(p.hi, p.lo + y * l.lo));
    }
    return negative ? -r : r;
}

double cbrt(double x) {
    if (x == 0.0 || !(std::fabs(x) < kInf)) return x;
    double a = std::fabs(x);
    double scale = 1.0;
    if (a < 0x1p-1000) {
        a *= 0x1p300;
        scale = 0x1p-100;
    }
    // A first guess from the exponent, then Newton's steps, then one from the exact residual.
    const auto bits = std::bit_cast<std::uint64_t>(a);
    double r = std::bit_cast<double>(bits / 3 + 0x2a9f7893782da1ceull);
    for (int i = 0; i < 5; ++i) r = r - (r * r * r - a) / (3.0 * r * r);
    const Wide r2 = two_product(r, r);
    const Wide r3 = two_product(r2.hi, r);
    const double residual = (r3.hi - a) + (r3.lo + r2.lo * r);
    r = r - residual / (3.0 * r * r);
    r *= scale;
    return std::signbit(x) ? -r : r;
}

}  // namespace engine::maths
