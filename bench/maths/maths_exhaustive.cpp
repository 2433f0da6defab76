// Checks engine::maths against correctly rounded results, by hand (minutes, not CI):
//   maths_exhaustive sin|cos|exp|asin [threads] [--all]   every float input (|x| only for the
//                                                          odd and even ones, unless --all)
//   maths_exhaustive atan2|pow|hypot [threads] [samples]   random and structured pairs
//   maths_exhaustive palette                                the double pow and cbrt
// The reference is the C library's double function rounded to float wherever that value is
// far from a float midpoint, and libquadmath's 113-bit function where it is not. Prints the
// counts of inputs differing from the correctly rounded result, for engine::maths, for its
// double value before the hard-case tables, and for the C library's float function; then the
// rows the tables need.

#include <quadmath.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/maths.hpp"

namespace {

namespace em = engine::maths;
using Quad = __float128;

// Compares engine::maths with a trusted reference and counts each result that differs. main picks
// a sweep by name: one-argument functions walk float bit patterns, two-argument ones draw random
// pairs. Both split the work into blocks that in_parallel hands to threads; each block fills its
// own Tally, which is merged under a mutex and printed by report. The reference is the C library's
// double result unless midpoint_gap says it lies too near a rounding tie, when the 113-bit
// function decides. The palette check runs apart from this, on one thread and in double precision.
constexpr float kFloatInf = std::numeric_limits<float>::infinity();

// How close (relative) v lies to the midpoint between the two floats around it; 1 if v is a float.
template <typename Real>
double midpoint_gap(Real v) {
    // Infinity is caught by v - v, which gives NaN and so differs from 0. Returning 1 means far
    // from any tie, so callers just cast the value.
    if (!(v == v) || v == 0 || v - v != 0) return 1.0;  // NaN, zero or infinity
    const float f = static_cast<float>(v);
    // A value too big for float casts to infinity, which is useless for arithmetic. 2^128 stands
    // in for it, being the next step after the largest float if the exponent range went on.
    const Real fv = std::isinf(f) ? (v > 0 ? Real(0x1p128) : Real(-0x1p128)) : Real(f);
    if (fv == v) return 1.0;
    double g = 0.0;
    if (std::isinf(f)) {
        g = v > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    } else if (fv < v) {
        // Above the largest float, nextafter would give infinity and so would the midpoint; 2^128
        // keeps it finite.
        g = f == std::numeric_limits<float>::max() ? 0x1p128 : std::nextafter(f, kFloatInf);
    } else {
        g = f == -std::numeric_limits<float>::max() ? -0x1p128 : std::nextafter(f, -kFloatInf);
    }
    // Example: v = 1 + 2^-24 casts to f = 1 (ties go to even), g is 1 + 2^-23, so m equals v and
    // the gap is 0.
    const Real m = (fv + Real(g)) / 2;
    const Real gap = (v - m) / v;
    return static_cast<double>(gap < 0 ? -gap : gap);
}

// Comparing bits tells +0 from -0, which == would not. Any two NaNs count as equal, whatever their
// payloads.
bool same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || (a != a && b != b); }

// Counts for one block or a whole sweep. Blocks fill theirs without locking, and add folds them
// into the total. Two-argument sweeps leave wide and rows untouched, so those stay at zero and
// empty.
struct Tally {
    std::uint64_t inputs = 0, ours = 0, wide = 0, libc = 0, unresolved = 0, quad_calls = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> rows;      // wide != correct: |x| or x, correct
    // One-argument sweeps store the input and the correct result; two-argument sweeps store the
    // two arguments and no result.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> failures;  // ours != correct
    std::vector<std::pair<std::uint32_t, std::uint32_t>> libc_rows; // a few where the C library is not
    void add(const Tally& o) {
        inputs += o.inputs;
        ours += o.ours;
        wide += o.wide;
        libc += o.libc;
        unresolved += o.unresolved;
        quad_calls += o.quad_calls;
        rows.insert(rows.end(), o.rows.begin(), o.rows.end());
        failures.insert(failures.end(), o.failures.begin(), o.failures.end());
        // The size is tested before the insert, so the list can pass 8: with 7 held, a block
        // bringing 2 makes 9.
        if (libc_rows.size() < 8) libc_rows.insert(libc_rows.end(), o.libc_rows.begin(), o.libc_rows.end());
    }
};

// ours, wide and libc_float are the functions under test; libc_double and quad only supply the
// reference.
struct Unary {
    const char* name;
    float (*ours)(float);
    double (*wide)(float);
    float (*libc_float)(float);
    double (*libc_double)(double);
    Quad (*quad)(Quad);
    bool symmetric;  // odd or even: |x| suffices
    // Read only when a table row is made, to undo the sign of a result for negative input.
    bool odd;
};

// The lambdas select the double overloads and capture nothing, so they convert to plain function
// pointers. exp has no symmetry, so its sweep covers negative inputs even without --all.
const Unary kUnary[] = {
    {"sin", em::sin, em::detail::sin_wide, ::sinf, [](double x) { return std::sin(x); }, ::sinq, true, true},
    {"cos", em::cos, em::detail::cos_wide, ::cosf, [](double x) { return std::cos(x); }, ::cosq, true, false},
    {"exp", em::exp, em::detail::exp_wide, ::expf, [](double x) { return std::exp(x); }, ::expq, false, false},
    {"asin", em::asin, em::detail::asin_wide, ::asinf, [](double x) { return std::asin(x); }, ::asinq, true, true},
};

float correct_unary(const Unary& f, float x, Tally& t) {
    const double d = f.libc_double(x);
    // A double result is off by roughly 2^-53 of its value, so one more than 2^-40 from a tie
    // cannot sit on the wrong side of it, and the cast gives the correct float. A result that is
    // exactly a float has gap 1 and passes too.
    if (midpoint_gap(d) > 0x1p-40) return static_cast<float>(d);
    ++t.quad_calls;
    const Quad q = f.quad(static_cast<Quad>(x));
    // This close to a tie even 113 bits cannot settle the direction. The rounded value is still
    // returned, but the count makes the run exit with 1.
    if (midpoint_gap(q) < 0x1p-100) ++t.unresolved;
    return static_cast<float>(q);
}

// Calls job once for each block number below blocks, in no fixed order and from several threads,
// so the job must lock whatever it shares. It returns only when the work is done, because the
// jthreads join as the vector is destroyed. The counter is declared first so that it outlives
// them.
template <typename Job>
void in_parallel(unsigned threads, std::uint64_t blocks, Job job) {
    std::atomic<std::uint64_t> next{0};
    std::vector<std::jthread> workers;
    for (unsigned i = 0; i < threads; ++i)
        workers.emplace_back([&] {
            // The atomic increment gives each number to one worker, and a worker that finishes
            // early simply takes the next, which evens out slow blocks.
            for (std::uint64_t b = next++; b < blocks; b = next++) job(b);
        });
}

Tally sweep_unary(const Unary& f, unsigned threads, bool all) {
    // All 2^32 bit patterns, or the lower 2^31, whose sign bit is clear. That makes 4096 or 2048
    // blocks of 2^20.
    const std::uint64_t end = all || !f.symmetric ? 0x100000000ull : 0x80000000ull;
    constexpr std::uint64_t kBlock = 1u << 20;
    Tally total;
    std::mutex m;
    in_parallel(threads, end / kBlock, [&](std::uint64_t b) {
        Tally t;
        // The index is 64-bit because the last block can end at 2^32, which would wrap to 0 in 32
        // bits and break the loop test.
        for (std::uint64_t i = b * kBlock; i < (b + 1) * kBlock; ++i) {
            const auto bits = static_cast<std::uint32_t>(i);
            const float x = std::bit_cast<float>(bits);
            const float want = correct_unary(f, x, t);
            ++t.inputs;
            if (!same(f.ours(x), want)) {
                ++t.ours;
                t.failures.emplace_back(bits, std::bit_cast<std::uint32_t>(want));
            }
            if (!same(f.libc_float(x), want)) {
                ++t.libc;
                // At most two samples per block, while the counter above still sees each mismatch.
                if (t.libc_rows.size() < 2) t.libc_rows.emplace_back(bits, std::bit_cast<std::uint32_t>(want));
            }
            if (!same(static_cast<float>(f.wide(x)), want)) {
                ++t.wide;
                const float key = f.symmetric ? std::fabs(x) : x;
                // Folds a negative input onto its positive twin. For sin(-0.5) the key becomes 0.5
                // and the negative result is flipped to positive; for cos the result is kept as it
                // is.
                const float out = f.odd && std::signbit(x) ? -want : want;
                t.rows.emplace_back(std::bit_cast<std::uint32_t>(key), std::bit_cast<std::uint32_t>(out));
            }
        }
        // Taken once per block rather than per input, so threads seldom wait for each other.
        // Blocks merge in whatever order they finish.
        const std::lock_guard lock(m);
        total.add(t);
        if (b % 128 == 0)
            std::fprintf(stderr, "%s: block %llu, %llu rows\n", f.name, static_cast<unsigned long long>(b),
                         static_cast<unsigned long long>(total.rows.size()));
    });
    return total;
}

// The two-argument counterpart of Unary. It has no wide function, and inputs come from draw
// because all pairs would be far too many to walk.
struct Binary {
    const char* name;
    float (*ours)(float, float);
    float (*libc_float)(float, float);
    double (*libc_double)(double, double);
    Quad (*quad)(Quad, Quad);
    // A random pair: structured so most results are finite, non-zero and not trivial.
    std::pair<float, float> (*draw)(std::mt19937_64&);
};

float random_float(std::mt19937_64& g, float lo, float hi) {
    // Uniform over the bit patterns between two positive floats.
    const auto a = std::bit_cast<std::uint32_t>(lo), b = std::bit_cast<std::uint32_t>(hi);
    // The + 1 makes hi reachable. Positive floats order like their bit patterns, so lo must not
    // exceed hi. Each power of two gets an equal share: between 0.25 and 4, a quarter of the draws
    // fall in 0.25 to 0.5.
    return std::bit_cast<float>(static_cast<std::uint32_t>(a + g() % (b - a + 1)));
}
float random_sign(std::mt19937_64& g, float v) { return (g() & 1u) != 0 ? -v : v; }

const Binary kBinary[] = {
    {"atan2", em::atan2, ::atan2f, [](double y, double x) { return std::atan2(y, x); }, ::atan2q,
     [](std::mt19937_64& g) {
         const float y = random_sign(g, random_float(g, 0x1p-40f, 0x1p40f));
         // One draw in four takes x independently. The rest keep it within a factor of 4 of y,
         // where the angle is well away from the axes.
         const float x = (g() & 3u) == 0 ? random_sign(g, random_float(g, 0x1p-40f, 0x1p40f))
                                         : random_sign(g, std::fabs(y) * random_float(g, 0.25f, 4.0f));
         return std::pair{y, x};
     }},
    {"pow", em::pow, ::powf, [](double x, double y) { return std::pow(x, y); }, ::powq,
     [](std::mt19937_64& g) {
         // Bases are positive, so no result is NaN. Half of them stay near 1 so that large
         // exponents still fit: 2^64 is finite, while 4096^64 = 2^768 overflows.
         const float x = (g() & 1u) == 0 ? random_float(g, 0x1p-12f, 0x1p12f) : random_float(g, 0.5f, 2.0f);
         const float y = random_sign(g, (g() & 1u) == 0 ? random_float(g, 0x1p-10f, 8.0f) : random_float(g, 8.0f, 64.0f));
         return std::pair{x, y};
     }},
    {"hypot", em::hypot, ::hypotf, [](double x, double y) { return std::hypot(x, y); }, ::hypotq,
     [](std::mt19937_64& g) {
         const float x = random_sign(g, random_float(g, 0x1p-140f, 0x1p120f));
         // Mostly keeps the sides within a ratio of 2^13. Further apart, the shorter one changes
         // the result by less than half a float step. The product may overflow to infinity, which
         // is a valid input too.
         const float y = (g() & 3u) == 0 ? random_float(g, 0x1p-140f, 0x1p120f)
                                         : std::fabs(x) * random_float(g, 0x1p-13f, 0x1p13f);
         return std::pair{x, y};
     }},
};

Tally sweep_binary(const Binary& f, unsigned threads, std::uint64_t samples) {
    constexpr std::uint64_t kBlock = 1u << 16;
    Tally total;
    std::mutex m;
    // The division rounds down to whole blocks of 65536 pairs, so 100000 samples run as one block.
    in_parallel(threads, samples / kBlock, [&](std::uint64_t b) {
        Tally t;
        // Seeded by block number, not by thread, so the same sample count tests the same pairs
        // whatever the thread count.
        std::mt19937_64 g(0x5eed0000 + b);
        for (std::uint64_t i = 0; i < kBlock; ++i) {
            const auto [a, c] = f.draw(g);
            const double d = f.libc_double(a, c);
            float want = static_cast<float>(d);
            // The same tie test as in correct_unary, with two arguments.
            if (midpoint_gap(d) <= 0x1p-40) {
                ++t.quad_calls;
                const Quad q = f.quad(static_cast<Quad>(a), static_cast<Quad>(c));
                if (midpoint_gap(q) < 0x1p-100) ++t.unresolved;
                want = static_cast<float>(q);
            }
            ++t.inputs;
            if (!same(f.ours(a, c), want)) {
                ++t.ours;
                // Keeps a few example pairs per block; the counter is not capped.
                if (t.failures.size() < 8)
                    t.failures.emplace_back(std::bit_cast<std::uint32_t>(a), std::bit_cast<std::uint32_t>(c));
            }
            if (!same(f.libc_float(a, c), want)) {
                ++t.libc;
                if (t.libc_rows.size() < 1) t.libc_rows.emplace_back(std::bit_cast<std::uint32_t>(a), std::bit_cast<std::uint32_t>(c));
            }
        }
        const std::lock_guard lock(m);
        total.add(t);
    });
    return total;
}

// Ulps between a double and the 113-bit value rounded to double.
double ulps(double got, Quad exact) {
    const double want = static_cast<double>(exact);
    if (got == want) return 0.0;
    // The difference is taken in 113 bits, so fractions of a step survive. Aiming nextafter at 2 *
    // want steps away from zero for either sign. want must not be 0, or the step would be 0 as
    // well.
    return static_cast<double>((static_cast<Quad>(got) - exact) / static_cast<Quad>(std::nextafter(want, 2 * want) - want));
}

// Judges double results against the 113-bit value rounded to double, with no shortcut through the
// C library. It prints its figures and returns no verdict.
void palette_check() {
    // The palette's powers: every 8-bit channel, and a fine sweep of the encoder's range.
    double worst_pow = 0.0, worst_cbrt = 0.0;
    std::uint64_t pow_off = 0, cbrt_off = 0, pow_libc_off = 0, cbrt_libc_off = 0, n_pow = 0, n_cbrt = 0;
    auto check_pow = [&](double x, double y) {
        const Quad q = ::powq(static_cast<Quad>(x), static_cast<Quad>(y));
        const double u = std::fabs(ulps(em::pow(x, y), q));
        worst_pow = std::max(worst_pow, u);
        pow_off += static_cast<double>(q) != em::pow(x, y);
        pow_libc_off += static_cast<double>(q) != std::pow(x, y);
        ++n_pow;
    };
    // The power part of sRGB decoding, with c = 255 giving a base of 1.
    for (int c = 0; c <= 255; ++c) check_pow((c / 255.0 + 0.055) / 1.055, 2.4);
    // A fixed seed, so repeated runs test the same inputs.
    std::mt19937_64 g(7);
    std::uniform_real_distribution<double> unit(0.0031308, 1.0), spread(0x1p-20, 16.0), any_y(-16.0, 16.0);
    for (int i = 0; i < 4000000; ++i) check_pow(unit(g), 1.0 / 2.4);
    // Exponents end up between -4 and 4, so results stay between about 2^-80 and 2^80, far from
    // the limits of double.
    for (int i = 0; i < 4000000; ++i) check_pow(spread(g), any_y(g) / 4.0);
    for (int i = 0; i < 4000000; ++i) {
        // Odd turns use the encoder's range; even ones go lower, from about 1e-9 to 0.016.
        const double x = (i & 1) != 0 ? unit(g) : spread(g) * 1e-3;
        const Quad q = ::cbrtq(static_cast<Quad>(x));
        worst_cbrt = std::max(worst_cbrt, std::fabs(ulps(em::cbrt(x), q)));
        cbrt_off += static_cast<double>(q) != em::cbrt(x);
        cbrt_libc_off += static_cast<double>(q) != std::cbrt(x);
        ++n_cbrt;
    }
    std::printf("double pow: %llu inputs, %llu not correctly rounded (C library: %llu), worst %.3f ulp\n",
                static_cast<unsigned long long>(n_pow), static_cast<unsigned long long>(pow_off),
                static_cast<unsigned long long>(pow_libc_off), worst_pow);
    std::printf("double cbrt: %llu inputs, %llu not correctly rounded (C library: %llu), worst %.3f ulp\n",
                static_cast<unsigned long long>(n_cbrt), static_cast<unsigned long long>(cbrt_off),
                static_cast<unsigned long long>(cbrt_libc_off), worst_cbrt);
}

void report(const char* name, const Tally& t, bool rows) {
    std::printf("%s: %llu inputs; differ from correctly rounded: engine::maths %llu, double value %llu, "
                "C library %llu; 113-bit reference used %llu times, unresolved %llu\n",
                name, static_cast<unsigned long long>(t.inputs), static_cast<unsigned long long>(t.ours),
                static_cast<unsigned long long>(t.wide), static_cast<unsigned long long>(t.libc),
                static_cast<unsigned long long>(t.quad_calls), static_cast<unsigned long long>(t.unresolved));
    auto failures = t.failures;
    // Blocks were merged in finishing order, so sorting makes the output the same from run to run.
    std::sort(failures.begin(), failures.end());
    for (const auto& [a, b] : failures) std::printf("  failure 0x%08x 0x%08x\n", a, b);
    for (const auto& [a, b] : t.libc_rows) std::printf("  C library differs: 0x%08x 0x%08x\n", a, b);
    if (!rows) return;
    auto sorted = t.rows;
    std::sort(sorted.begin(), sorted.end());
    // With --all, x and -x fold to the same key and leave the same row twice.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Printed as initialisers ready to paste into a table, with the values as hex floats in a
    // trailing comment.
    for (const auto& [in, out] : sorted)
        std::printf("    {0x%08x, 0x%08x},  // %a -> %a\n", in, out, static_cast<double>(std::bit_cast<float>(in)),
                    static_cast<double>(std::bit_cast<float>(out)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s sin|cos|exp|asin|atan2|pow|hypot|palette [threads] [--all | samples]\n", argv[0]);
        return 2;
    }
    const std::string name = argv[1];
    // Arguments go by position: --all or a sample count is read only from the third one, so the
    // thread count has to be given before it.
    const unsigned threads = argc > 2 ? static_cast<unsigned>(std::stoul(argv[2])) : 4u;
    if (name == "palette") {
        palette_check();
        return 0;
    }
    for (const auto& f : kUnary) {
        if (name != f.name) continue;
        const bool all = argc > 3 && std::strcmp(argv[3], "--all") == 0;
        const Tally t = sweep_unary(f, threads, all);
        report(f.name, t, true);
        // Only engine::maths mismatches and unresolved ties fail the run. Differences in the
        // double value or the C library are just reported.
        return t.ours == 0 && t.unresolved == 0 ? 0 : 1;
    }
    for (const auto& f : kBinary) {
        if (name != f.name) continue;
        // Defaults to 2^26 pairs, which is 1024 blocks.
        const std::uint64_t samples = argc > 3 ? std::stoull(argv[3]) : (1ull << 26);
        const Tally t = sweep_binary(f, threads, samples);
        report(f.name, t, false);
        // Mismatches among sampled pairs are printed but do not affect the exit status.
        return 0;
    }
    std::fprintf(stderr, "unknown function %s\n", name.c_str());
    return 2;
}
