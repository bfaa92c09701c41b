#include "synthetic/syntheticimages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "error/korerror.h"
#include "shell/numberformat.h"
#include "shell/random.h"

namespace SyntheticImages {

void RestartGenerator(int32_t Seed) {
    if (Seed != 0) Random::Seed(uint32_t(std::abs(int64_t(Seed))));
}

int16_t SeedFromText(const QString& text) {
    const int16_t v = NumberFormat::CInt(text);
    if (v == INT16_MIN) throw KorError::standard(6, "SeedFromText");  // its absolute value does not fit
    return int16_t(-std::abs(v));
}

void Synthetic_CreateSky(VBArray<float>& SkyImage, int16_t Width, int16_t Height, float SkyValue,
                         Progress* progress) {
    const int32_t Xmax = Width - 1, Ymax = Height - 1;
    if (Xmax < 0 || Ymax < 0) throw KorError::standard(9, "Synthetic_CreateSky");
    VBArray<float> sky;
    try {
        sky.redim2(0, Xmax, 0, Ymax);
    } catch (const std::bad_alloc&) {
        throw KorError::standard(7, "Synthetic_CreateSky");
    }
    Progress none;
    Progress& p = progress ? *progress : none;
    p.start(QStringLiteral("Creating sky background..."), float(Xmax));
    // Every element takes the same value: fill row by row and report the
    // columns as done at the end, where a column-by-column fill would stride.
    sky.fill(SkyValue);
    p.set(float(Xmax));
    SkyImage = std::move(sky);
}

int32_t StarHalfWidth(float c) {
    // Start just below the bound sqrt(c ln 1e6) and step up with the exact test.
    const double estimate = std::floor(std::sqrt(double(c) * 13.815510557964274)) - 2;
    if (!(estimate < double(INT32_MAX) - 4)) throw KorError::standard(6, "StarHalfWidth");
    int64_t r = std::max<int64_t>(1, int64_t(estimate));
    while (!(std::exp(-double(float(double(r * r) / double(c)))) < double(1e-6f))) ++r;
    return int32_t(r);
}

namespace {

// Boxes up to this half-width (sigma about 390) sum their weights one by one;
// a wider box would take minutes to hours that way.
constexpr int64_t kLargestSummedHalfWidth = 2048;

// The weights exp(-(f - i)²/c) of one axis summed over i = -R..R, for a wide
// star: the integral over the box's pixels, which the sum matches far below
// float precision once sigma is many pixels.
double boxAxisSum(float f, int64_t R, double c) {
    const double s = std::sqrt(c);
    return std::sqrt(std::acos(-1.0) * c) / 2 *
           (std::erf((double(R) + 0.5 - double(f)) / s) + std::erf((double(R) + 0.5 + double(f)) / s));
}

// Steps 2 to 7 of the star: c, R, the weight sum over the whole box, the
// scale, and the samples added where the box meets the plane.
void addStarStamp(VBArray<float>& Image, float X, float Y, float Sigma, float Photons) {
    const int32_t Xmax = Image.ubound(1), Ymax = Image.ubound(2);
    const float c = 2.0f * Sigma * Sigma;
    const int64_t R = StarHalfWidth(c);
    const double fix = std::floor(double(X)), fiy = std::floor(double(Y));
    // A box wholly outside the plane adds nothing (and a centre too far out
    // to hold as a whole number is such a box).
    if (!(fix + double(R) >= 0 && fix - double(R) <= Xmax && fiy + double(R) >= 0 && fiy - double(R) <= Ymax)) return;
    const int64_t ix = int64_t(fix), iy = int64_t(fiy);
    const float fx = X - float(ix), fy = Y - float(iy);
    const double dc = double(c);
    float Sum = 0;
    if (R <= kLargestSummedHalfWidth) {
        for (int64_t i = -R; i <= R; ++i) {
            const double a = double(fx - float(i));
            for (int64_t j = -R; j <= R; ++j) {
                const double b = double(fy - float(j));
                Sum = float(double(Sum) + std::exp(-(a * a + b * b) / dc));
            }
        }
    } else {
        Sum = float(boxAxisSum(fx, R, dc) * boxAxisSum(fy, R, dc));
    }
    // A tiny sigma between pixel centres can leave every weight 0: no star.
    if (Sum == 0) return;
    const double k = double(Photons / Sum);
    const int32_t x0 = int32_t(std::max<int64_t>(ix - R, 0)), x1 = int32_t(std::min<int64_t>(ix + R, Xmax));
    const int32_t y0 = int32_t(std::max<int64_t>(iy - R, 0)), y1 = int32_t(std::min<int64_t>(iy + R, Ymax));
    for (int32_t y = y0; y <= y1; ++y) {
        const double b = double(Y - float(y));
        float* row = &Image(0, y);
        for (int32_t x = x0; x <= x1; ++x) {
            const double a = double(X - float(x));
            row[x] = float(double(row[x]) + k * std::exp(-(a * a + b * b) / dc));
        }
    }
}

// The nearest whole number, halves to even; KorError 6 when it does not fit.
int32_t whole(float v) { return NumberFormat::RoundToInt32(double(v)); }

}  // namespace

void Synthetic_AddOneStar(VBArray<float>& Image, float X, float Y, float Sigma, float Photons) {
    if (0.01f >= Sigma) return;
    addStarStamp(Image, X, Y, Sigma, Photons);
}

void Synthetic_AddStarGrid(VBArray<float>& Image, float CountX, float CountY, float Sigma, float Photons) {
    if (0.01f > Sigma) return;
    const int32_t Xmax = Image.ubound(1), Ymax = Image.ubound(2);
    const int32_t divX = whole(CountX + 2.0f), divY = whole(CountY + 2.0f);
    if (divX == 0 || divY == 0) return;  // no spacing can be had: no stars
    const int32_t dx = Xmax / divX, dy = Ymax / divY;
    const int32_t ox = whole(float(Xmax) - float(dx) * CountX) / 2;
    const int32_t oy = whole(float(Ymax) - float(dy) * CountY) / 2;
    const int32_t nx = whole(CountX), ny = whole(CountY);
    // The draws decide which star moves where, so the stars go in order.
    for (int32_t i = 0; i <= nx; ++i)
        for (int32_t j = 0; j <= ny; ++j) {
            const float u1 = Random::Rnd();
            const float u2 = Random::Rnd();
            const float x = float(double(float(int64_t(dx) * i + ox) + u1) - 0.5);
            const float y = float(double(float(int64_t(dy) * j + oy) + u2) - 0.5);
            addStarStamp(Image, x, y, Sigma, Photons);
        }
}

}  // namespace SyntheticImages
