/*
 * Numeric helpers: normal deviates drawn from the shared Gaussian state, a log-gamma series,
 * clamped logarithms and powers, Julian day numbers, a least-squares line fit over 1-based arrays,
 * and a wait on the clock. LogGamma and GaussianWeight raise KorError standard errors. The fit
 * reports failure through its return value and leaves any output it has not reached unchanged.
 */
#include "base/mathops.h"

#include <cmath>
#include <utility>

#include "error/korerror.h"
#include "base/clock.h"
#include "base/random.h"

namespace Math {

GaussianState Gaussian;

// Takes x before y, the reverse of std::atan2's order.
double ArcTan2(double x, double y) {
    // atan2 gives pi on the whole negative x axis (a -0.0 y included).
    return std::atan2(y == 0 ? 0.0 : y, x);
}

float GaussianDeviate() {
    GaussianState& g = Gaussian;
    // Each pass of the polar method makes two deviates; the second is kept in spare and returned
    // by the next call.
    if (g.spareFlag != 0) {
        g.spareFlag = 0;
        return g.spare;
    }
    do {
        g.v1 = 2.0f * Random::Rnd() - 1.0f;
        g.v2 = 2.0f * Random::Rnd() - 1.0f;
        g.sumOfSquares = g.v1 * g.v1 + g.v2 * g.v2;
    } while (!(g.sumOfSquares > 0 && g.sumOfSquares < 1));
    g.factor = static_cast<float>(std::sqrt(-2.0 * std::log(double(g.sumOfSquares)) / g.sumOfSquares));
    g.spare = g.factor * g.v1;
    g.spareFlag = 1;
    return g.factor * g.v2;
}

double LogGamma(double X) {
    static const double c[6] = {76.1800917294715, -86.5053203294168, 24.0140982408309,
                                -1.23173957245015, 0.00120865097386618, -5.395239384953e-06};
    double x = X - 1.0;
    double t = x + 5.5;
    // t is X + 4.5, so any X of -4.5 or less raises error 5.
    if (!(t > 0)) throw KorError::standard(5, "LogGamma");
    double base = (x + 0.5) * std::log(t) - t;
    double series = 1.00000000019001;
    for (double cj : c) {
        x += 1.0;
        // x runs through X, X+1 ... X+5, so an X of 0, -1, -2, -3 or -4 meets zero and raises
        // error 11.
        if (x == 0) throw KorError::standard(11, "LogGamma");
        series += cj / x;
    }
    double arg = 2.506628274631 * series;
    if (!(arg > 0)) throw KorError::standard(5, "LogGamma");
    return std::log(arg) + base;
}

void SwapSingles(float& a, float& b) { std::swap(a, b); }
void SwapIntegers(int16_t& a, int16_t& b) { std::swap(a, b); }
void SwapIntegers(int32_t& a, int32_t& b) { std::swap(a, b); }

float GaussianWeight(float x, float sigma) {
    // d is twice sigma squared, so a sigma of 0 raises error 11; x = 1 and sigma = 1 give
    // exp(-0.5).
    float d = sigma * 2.0f * sigma;
    if (d == 0) throw KorError::standard(11, "GaussianWeight");
    return std::exp(-(x * x) / d);
}

double Log10Clamped(float x) {
    if (x < 1e-32f) return -32;
    // Natural log over ln 10, with input clamped to [1e-32, 1e32], so the result lies in [-32, 32]
    // and zero or negative input gives -32.
    if (x <= 1e32f) return std::log(double(x)) / 2.302585;
    return 32;
}

double Pow10Clamped(float& x) {
    // The exponent is clamped in place, so the caller's variable keeps the clamped value.
    if (x > 38) x = 38;
    if (x < -38) x = -38;
    return std::pow(10.0, double(x));
}

double JulianDay(int year, int month, double day, double hours) {
    if (year < -9999 || year > 9999) return 0;
    // Dates before the Gregorian change coded here keep b = 0.
    bool julian = year < 1582 || (year == 1582 && month < 10) || (year == 1582 && month == 10 && day < 15);
    // January and February count as months 13 and 14 of the year before.
    if (month <= 2) {
        month += 12;
        year -= 1;
    }
    double b = 0;
    if (!julian) {
        double a = std::floor(year / 100.0);
        b = 2 - a + std::floor(a / 4);
    }
    // Year 2000, month 1, day 1.5 becomes 1999/13, with a = 19 and b = -13, giving 2452653 + 428 +
    // 1.5 - 13 - 1524.5 = 2451545.
    return std::floor(365.25 * (year + 4716)) + std::floor(30.6001 * (month + 1)) + day + b - 1524.5 +
           hours / 24.0;
}

float Clamp(float min, float& value, float max) {
    // The negated test also sends NaN to min.
    if (!(value >= min)) value = min;
    if (value > max) value = max;
    return value;
}

bool LinearRegression(const VBArray<float>& x, const VBArray<float>& y, float& slope, float& intercept,
                      float& r) {
    // Both arrays must share an upper bound and start at index 0 or 1; only elements 1..n enter
    // the fit.
    if (x.empty() || y.empty() || x.ubound() != y.ubound()) return false;
    const int n = x.ubound();
    if (n < 1 || x.lbound() > 1 || y.lbound() > 1) return false;
    // Centred sums in double precision: raw single-precision sums of squares
    // cancel to nothing for large X such as Julian dates.
    double mx = 0, my = 0;
    for (int i = 1; i <= n; ++i) {
        mx += x(i);
        my += y(i);
    }
    mx /= n;
    my /= n;
    double qxx = 0, qxy = 0, qyy = 0;
    for (int i = 1; i <= n; ++i) {
        double dx = x(i) - mx, dy = y(i) - my;
        qxx += dx * dx;
        qxy += dx * dy;
        qyy += dy * dy;
    }
    auto store = [](double v, float& out) {
        float f = static_cast<float>(v);
        // A finite double can overflow to an infinite float, and that counts as a failure with
        // nothing stored.
        if (!std::isfinite(f)) return false;
        out = f;
        return true;
    };
    // Equal x values make qxx zero, so there is no slope.
    if (!(qxx > 0)) return false;
    double b = qxy / qxx;
    if (!store(b, slope)) return false;
    if (!store(my - b * mx, intercept)) return false;
    double root = std::sqrt(qxx * qyy);
    // Constant y makes root zero, and the call returns false after slope and intercept have
    // already been stored.
    if (!(root > 0)) return false;
    return store(qxy / root, r);
}

void NormalizeToSmallest(VBArray<float>& values) {
    if (values.empty()) return;
    float smallest = 3.402823e38f;
    // Finds the smallest nonzero value from index 1 up; every element of vec() is then divided by
    // it.
    for (int i = std::max(1, values.lbound()); i <= values.ubound(); ++i)
        if (values(i) != 0 && values(i) < smallest) smallest = values(i);
    for (float& v : values.vec()) v /= smallest;
}

void WaitSeconds(float seconds) {
    if (!(seconds > 0)) return;
    const float t0 = static_cast<float>(Clock::Timer());
    for (;;) {
        // Adding a day and taking the remainder keeps the count right across midnight: t0 = 86399
        // and a reading of 1 give 2 seconds, rounded to whole seconds.
        long long elapsed = static_cast<long long>(std::nearbyint(Clock::Timer() + 86400.0 - t0)) % 86400;
        if (elapsed >= seconds) return;
    }
}

}  // namespace Math
