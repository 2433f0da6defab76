// engine::maths beside the C library's float functions, over arguments like the ones pictures
// and sounds pass: angles of a few turns, phases of a long theme, exponents of envelopes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/maths.hpp"

namespace {

// Times engine::maths functions and their C library counterparts in pairs, each pair over the same
// arguments. A table of 4096 evenly spaced values, starting at lo and stopping one step short of
// hi, is made before timing starts. Both sides are called through a function pointer, so they
// carry the same call overhead.
std::vector<float> spread(float lo, float hi) {
    std::vector<float> v(4096);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = lo + (hi - lo) * static_cast<float>(i) / 4096.0f;
    return v;
}

void unary(benchmark::State& state, float (*f)(float), float lo, float hi) {
    const auto args = spread(lo, hi);
    for (auto _ : state)
        for (float x : args) benchmark::DoNotOptimize(f(x));
    // Counts 4096 items per pass, so the reported rate is per call rather than per table.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(args.size()));
}

// Only the first argument varies; y stays fixed for the whole run. For atan2 the varying one is
// therefore the y coordinate.
void binary(benchmark::State& state, float (*f)(float, float), float lo, float hi, float y) {
    const auto args = spread(lo, hi);
    for (auto _ : state)
        for (float x : args) benchmark::DoNotOptimize(f(x, y));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(args.size()));
}

// The pointer's type selects the float overload, as pow also has a double one.
constexpr float (*kPow)(float, float) = engine::maths::pow;

// Wrappers with a single float signature, since the std functions are overloaded and have no one
// address to pass.
float libc_sin(float x) { return std::sin(x); }
float libc_exp(float x) { return std::exp(x); }
float libc_asin(float x) { return std::asin(x); }
float libc_pow(float x, float y) { return std::pow(x, y); }
float libc_atan2(float y, float x) { return std::atan2(y, x); }
float libc_hypot(float x, float y) { return std::hypot(x, y); }

BENCHMARK_CAPTURE(unary, sin_turns, engine::maths::sin, -20.0f, 20.0f);
BENCHMARK_CAPTURE(unary, libc_sin_turns, libc_sin, -20.0f, 20.0f);
// The step here is 40000 / 4096, about 9.77, so neighbouring arguments are more than a full turn
// apart.
BENCHMARK_CAPTURE(unary, sin_theme, engine::maths::sin, 0.0f, 40000.0f);
BENCHMARK_CAPTURE(unary, libc_sin_theme, libc_sin, 0.0f, 40000.0f);
BENCHMARK_CAPTURE(unary, exp, engine::maths::exp, -20.0f, 5.0f);
BENCHMARK_CAPTURE(unary, libc_exp, libc_exp, -20.0f, 5.0f);
BENCHMARK_CAPTURE(unary, asin, engine::maths::asin, -1.0f, 1.0f);
BENCHMARK_CAPTURE(unary, libc_asin, libc_asin, -1.0f, 1.0f);
BENCHMARK_CAPTURE(binary, pow, kPow, 0.01f, 4.0f, 0.7f);
BENCHMARK_CAPTURE(binary, libc_pow, libc_pow, 0.01f, 4.0f, 0.7f);
BENCHMARK_CAPTURE(binary, atan2, engine::maths::atan2, -30.0f, 30.0f, 7.0f);
BENCHMARK_CAPTURE(binary, libc_atan2, libc_atan2, -30.0f, 30.0f, 7.0f);
BENCHMARK_CAPTURE(binary, hypot, engine::maths::hypot, -30.0f, 30.0f, 7.0f);
BENCHMARK_CAPTURE(binary, libc_hypot, libc_hypot, -30.0f, 30.0f, 7.0f);

}  // namespace
