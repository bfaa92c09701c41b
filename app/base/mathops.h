// Math: the numeric helpers the processing, photometry, astrometry and
// synthetic-image code share. Only GaussianDeviate keeps state.
#pragma once
#include <cstdint>

#include "safearray/vbarray.h"

namespace Math {

// The program's value of pi (fifteen significant digits).
inline constexpr double Pi = 3.14159265358979;

// The angle of the point (x, y) in radians, -pi .. pi; the negative x axis is pi.
double ArcTan2(double x, double y);

// Normal deviate (mean 0, standard deviation 1) by the polar Box-Muller
// method, two per accepted pair; the uniform numbers come from Random::Rnd.
float GaussianDeviate();
// The deviate state shared by every caller (all 0 at start).
struct GaussianState {
    float spareFlag = 0, v1 = 0, v2 = 0, sumOfSquares = 0, factor = 0, spare = 0;
};
extern GaussianState Gaussian;

// ln Gamma(x) by Lanczos' six-term series, for x > 0; KorError 11 or 5 otherwise.
double LogGamma(double x);

void SwapSingles(float& a, float& b);
void SwapIntegers(int16_t& a, int16_t& b);
void SwapIntegers(int32_t& a, int32_t& b);

// exp(-x^2 / (2 sigma^2)) in single precision; KorError 11 when sigma is 0.
float GaussianWeight(float x, float sigma);
// Decimal logarithm limited to -32 .. 32.
double Log10Clamped(float x);
// 10^x with x limited to -38 .. 38 (the caller's x changes).
double Pow10Clamped(float& x);
// Julian day (Meeus) of a Julian-calendar date before 1582-10-15 and a
// Gregorian one from then on; 0 for a year outside -9999 .. 9999.
double JulianDay(int year, int month, double day, double hours);
// value limited to min .. max (a NaN becomes min); the caller's value changes.
float Clamp(float min, float& value, float max);
// Least-squares line through the points (x(i), y(i)), i = 1 .. upper bound
// (element 0 is not used). False when the bounds differ or the line is not
// defined; slope and intercept are written before r.
bool LinearRegression(const VBArray<float>& x, const VBArray<float>& y, float& slope, float& intercept,
                      float& r);
// Divides elements 0 .. n by the smallest non-zero value of elements 1 .. n.
void NormalizeToSmallest(VBArray<float>& values);
// Returns after the given seconds by Clock::Timer (works across midnight);
// no events are handled meanwhile.
void WaitSeconds(float seconds);

}  // namespace Math
