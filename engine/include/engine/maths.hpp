#pragma once
// Elementary functions from IEEE arithmetic alone, so pictures, sounds and palettes come out
// bit for bit the same with every C library and compiler. The float functions evaluate in
// double, with exact range reduction, and round once. sin, cos, exp and asin give the
// correctly rounded result for every float input (the three inputs where the double value
// rounds the wrong way are in a table); hypot checks its rounding exactly; pow and atan2 are
// within a few parts in 2^53 before the rounding, so they are correctly rounded at all but
// rare inputs (none in 2^26 random pairs each).

namespace engine::maths {

float sin(float x);
float cos(float x);
float exp(float x);
float asin(float x);
float atan2(float y, float x);
float hypot(float x, float y);
float pow(float x, float y);

// pow(x, y) for one x and many y, bit for bit the same: the logarithm of x is taken once.
class Power {
public:
    explicit Power(float x);
    float operator()(float y) const;

private:
    float x_;
    double log_hi_ = 0.0, log_lo_ = 0.0;
    bool kept_ = false;  // x positive, finite and not 1, so pow takes its general path
};

// pow: within about 1.2 ulp where |y log2 x| <= 16, as the palette uses it. cbrt: correctly
// rounded but for rare inputs (none in 4 million).
double pow(double x, double y);
double cbrt(double x);

// A double (or integer) argument would narrow to float unseen; the call must say which it means.
double sin(double) = delete;
double cos(double) = delete;
double exp(double) = delete;
double asin(double) = delete;
double atan2(double, double) = delete;
double hypot(double, double) = delete;

namespace detail {

// The double evaluations before the final rounding, for the search that builds the tables.
double sin_wide(float x);
double cos_wide(float x);
double exp_wide(float x);
double asin_wide(float x);

}  // namespace detail

}  // namespace engine::maths
