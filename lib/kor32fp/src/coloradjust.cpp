// Colour adjustments on the model's planes (balance, roll-off, hue,
// saturation, U/V), the camera colour matrix, and 8-bit colour moved between
// three byte planes and packed blue-green-red pixels or a draw target.
#include "colormodel.h"
#include "drawtarget/drawtarget.h"
#include "frame.h"

using namespace kfp;

namespace {

// A factor above 1 pulls magnitudes towards 1 by the root 1/F (kept in
// single precision); any other factor scales.
struct Emphasis {
    // True when the factor is above 1; then each value is raised to the power k instead of
    // multiplied by k, so a factor of 4 gives k = 0.25 and 0.0625 becomes 0.5.
    bool root;
    double k;
    // The root 1/F is rounded through float before it is widened, so the exponent is the
    // single-precision reciprocal, not the exact double one.
    explicit Emphasis(float f) : root(f > 1), k(root ? double(float(1.0 / double(f))) : double(f)) {}
    // Values go to std::pow as they are, with none of the sign handling of signedValue.
    double operator()(double x) const { return root ? std::pow(x, k) : k * x; }
    // Keeps the sign by taking the root of the magnitude, so with a factor of 4, -16 becomes -2
    // and 0 stays 0; without a root it is a plain multiply.
    double signedValue(double x) const {
        if (!root) return k * x;
        return x > 0 ? std::pow(x, k) : (x < 0 ? -std::pow(-x, k) : 0.0);
    }
};

// Upper limit of the matrix outputs and the full scale of the gamma curve.
constexpr double kTwelveBit = 4095.0;

}  // namespace

// Each pixel goes to red, green and blue, each channel is multiplied by its factor, and the result
// is turned back into luminance, saturation and hue in place.
KOR32FP_API int32_t fpColorRGBBalance(SAFEARRAY** Lum, SAFEARRAY** Sat, SAFEARRAY** Hue, float RedFactor,
                                      float GrnFactor, float BluFactor) {
    return perElement<3>({{{Lum, 2, 4}, {Sat, 2, 4}, {Hue, 2, 4}}}, [&](const auto& sa, size_t i) {
        float& lum = data<float>(sa[0])[i];
        float& sat = data<float>(sa[1])[i];
        float& hue = data<float>(sa[2])[i];
        color::Channels c;
        // A hue in no sector has no colour to balance: the pixel stays as it is.
        if (!color::toChannels(color::prepared(lum), sat, hue, c)) return;
        auto scaled = [](float v, float f) { return color::prepared(float(double(v) * double(f))); };
        const color::LumSatHue m =
            color::toLumSatHue(scaled(c.r, RedFactor), scaled(c.g, GrnFactor), scaled(c.b, BluFactor));
        lum = m.lum;
        sat = m.sat;
        hue = m.hue;
    });
}

KOR32FP_API int32_t fpColorRollOff(SAFEARRAY** Lum, SAFEARRAY** Sat, float LowCut, float LowRoll, float HighCut,
                                   float HighRoll) {
    const double lowCut = LowCut, lowRoll = LowRoll, highCut = HighCut, highRoll = HighRoll;
    // Widths of the low and high roll-off bands; a band of width zero admits no pixel, so these
    // are never divisors there.
    const double a = std::fabs(lowRoll - lowCut), b = std::fabs(highCut - highRoll);
    return perElement<2>({{{Lum, 2, 4}, {Sat, 2, 4}}}, [&](const auto& sa, size_t i) {
        const double l = data<float>(sa[0])[i];
        float& s = data<float>(sa[1])[i];
        // Low band: for cut 0, roll 100 and luminance 75, saturation is multiplied by sqrt(1 -
        // 25/100), about 0.866, falling towards 0 near the cut.
        if (lowCut < l && l < lowRoll) s = float(s * std::sqrt(1.0 - std::fabs((lowRoll - l) / a)));
        // High band: for roll 3000, cut 4000 and luminance 3500, the factor is sqrt(500/1000),
        // about 0.707.
        if (highRoll < l && l < highCut) s = float(s * std::sqrt(std::fabs((highCut - l) / b)));
        // Applied last, so luminance at or below LowCut, at or above HighCut, or not a number,
        // always ends with zero saturation.
        if (!(l > lowCut) || l >= highCut) s = 0.0f;
    });
}

KOR32FP_API int32_t fpRotateHue(SAFEARRAY** Hue, float Angle) {
    return perElement<1>({{{Hue, 2, 4}}}, [&](const auto& sa, size_t i) {
        float& hue = data<float>(sa[0])[i];
        // At most one turn is added or taken away: 350 + 30 gives 20, and a sum of exactly 360
        // stays 360.
        double h = double(hue) + double(Angle);
        if (h < 0) h += 360.0;
        if (h > 360) h -= 360.0;
        hue = float(h);
    });
}

KOR32FP_API int32_t fpColorSaturation(SAFEARRAY** Sat, float Factor) {
    // A factor of 2 turns saturation s into s^0.5; a factor of 0.5 halves it.
    const Emphasis e(Factor);
    return perElement<1>({{{Sat, 2, 4}}}, [&](const auto& sa, size_t i) {
        float& s = data<float>(sa[0])[i];
        s = float(e(s));
    });
}

KOR32FP_API int32_t fpColorUVBalance(SAFEARRAY** U, SAFEARRAY** V, float UFactor, float VFactor) {
    const Emphasis eu(UFactor), ev(VFactor);
    return frame<2>({{{U, 2, 4}, {V, 2, 4}}}, SameShapeAsFirst{}, [&](const auto& sa) {
        const size_t n = elements(sa[0]);
        // U is finished before V is begun, which matters when both are one array.
        for (size_t plane = 0; plane < 2; ++plane) {
            float* p = data<float>(sa[plane]);
            // signedValue is used because U and V may be negative and must keep their sign.
            const Emphasis& e = plane == 0 ? eu : ev;
            parallelFor(n, kParallelGrain, [&](size_t b, size_t end) {
                for (size_t i = b; i < end; ++i) p[i] = float(e.signedValue(p[i]));
            });
        }
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t ColorMatrixTransform(SAFEARRAY** Red, SAFEARRAY** Grn, SAFEARRAY** Blu, SAFEARRAY** Matrix,
                                         float Gamma) {
    // Each array is examined whole before the next, then the matrix's sides,
    // then the planes' extents.
    const std::array<Arg, 4> args{{{Red, 2, 4}, {Grn, 2, 4}, {Blu, 2, 4}, {Matrix, 2, 4}}};
    // Checked by hand before frame runs, so a wrong matrix is reported as 7 only after all four
    // arrays pass their dimension and size tests.
    std::array<SAFEARRAY*, 4> sa{};
    for (size_t i = 0; i < 4; ++i) {
        sa[i] = desc(args[i].pp);
        if (!sa[i] || sa[i]->cDims != 2) return fsWrongDimensions;
        if (sa[i]->cbElements != 4) return fsWrongElementSize;
    }
    if (width(sa[3]) != 3 || height(sa[3]) != 3) return fsDivideByZero;
    if (!sameShape(sa[0], sa[1]) || !sameShape(sa[0], sa[2])) return fsWrongElementCount;

    // Shapes were compared above, so frame makes no count test of its own.
    return frame<4>(args, NoCountTest{}, [&](const auto& a) {
        const float* m = data<float>(a[3]);
        float* planes[3] = {data<float>(a[0]), data<float>(a[1]), data<float>(a[2])};
        const double gamma = Gamma;
        parallelFor(elements(a[0]), kParallelGrain, [&](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i) {
                // The three inputs are copied first, because the loop below overwrites red before
                // green and blue are computed from the same pixel.
                const double in[3] = {planes[0][i], planes[1][i], planes[2][i]};
                for (size_t r = 0; r < 3; ++r) {
                    // The matrix's first index is fastest and it is 3 wide, so m[r + 3c] is
                    // Matrix(r, c).
                    double out = double(m[r]) * in[0] + double(m[r + 3]) * in[1] + double(m[r + 6]) * in[2];
                    // Results above 4095 are held at 4095; negative results and NaN go to 0.
                    if (out > kTwelveBit)
                        out = kTwelveBit;
                    else if (!(out >= 0))
                        out = 0;
                    // For an output of 1023.75 and gamma 0.5: 4095 * sqrt(0.25) = 2047.5.
                    planes[r][i] = float(kTwelveBit * std::pow(out / kTwelveBit, gamma));
                }
            }
        });
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t saExtractRGBbytesFromImageGear(SAFEARRAY** Packed, SAFEARRAY** Red, SAFEARRAY** Grn,
                                                   SAFEARRAY** Blu) {
    // Packed bytes are blue, green, red, so the third byte is red.
    return perElement<4>({{{Packed, 2, 3}, {Red, 2, 1}, {Grn, 2, 1}, {Blu, 2, 1}}}, [](const auto& sa, size_t i) {
        const uint8_t* px = data<uint8_t>(sa[0]) + 3 * i;
        data<uint8_t>(sa[1])[i] = px[2];
        data<uint8_t>(sa[2])[i] = px[1];
        data<uint8_t>(sa[3])[i] = px[0];
    });
}

KOR32FP_API int32_t saCombineRGBbytesIntoImageGear(SAFEARRAY** Red, SAFEARRAY** Grn, SAFEARRAY** Blu,
                                                   SAFEARRAY** Packed) {
    // The reverse of the extraction: blue is written first, red last.
    return perElement<4>({{{Red, 2, 1}, {Grn, 2, 1}, {Blu, 2, 1}, {Packed, 2, 3}}}, [](const auto& sa, size_t i) {
        uint8_t* px = data<uint8_t>(sa[3]) + 3 * i;
        px[0] = data<uint8_t>(sa[2])[i];
        px[1] = data<uint8_t>(sa[1])[i];
        px[2] = data<uint8_t>(sa[0])[i];
    });
}

KOR32FP_API int32_t saExtractRGB(int32_t hDC, SAFEARRAY** Red, SAFEARRAY** Grn, SAFEARRAY** Blu) {
    return frame<3>({{{Red, 2, 1}, {Grn, 2, 1}, {Blu, 2, 1}}}, SameShapeAsFirst{}, [&](const auto& sa) {
        Plane<uint8_t> r(sa[0]), g(sa[1]), b(sa[2]);
        const drawtarget::Pixels t(hDC);
        // Only the part of the planes that the target covers is read from it.
        const size_t tw = t ? size_t(t.width()) : 0, th = t ? size_t(t.height()) : 0;
        for (size_t y = 0; y < r.h; ++y) {
            const uint32_t* row = y < th ? t.row(int32_t(y)) : nullptr;
            for (size_t x = 0; x < r.w; ++x) {
                // Red is taken from bits 16 to 23, green from 8 to 15 and blue from the low byte.
                const uint32_t c = row && x < tw ? row[x] : drawtarget::kWhite;
                r.at(x, y) = uint8_t(c >> 16);
                g.at(x, y) = uint8_t(c >> 8);
                b.at(x, y) = uint8_t(c);
            }
        }
        return int32_t(fsOK);
    });
}
