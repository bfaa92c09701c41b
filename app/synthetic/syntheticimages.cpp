#include "synthetic/syntheticimages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "astrometry/catalogues/ucac2.h"
#include "astrometry/platesolution.h"
#include "binder/binder.h"
#include "settings/startup.h"
#include "error/korerror.h"
#include "base/mathops.h"
#include "base/numberformat.h"
#include "base/overcores.h"
#include "base/random.h"
#include "ui/ui.h"

namespace SyntheticImages {

void RestartGenerator(int32_t Seed) {
    if (Seed != 0) Random::Seed(uint32_t(std::abs(int64_t(Seed))));
}

int32_t SeedFromText(const QString& text) { return -std::abs(int32_t(NumberFormat::CInt(text))); }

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

namespace {

binder::Export<int32_t(SAFEARRAY**, float, float)> fpConvolveWithGaussian{"libkor32fp.so", "fpConvolveWithGaussian"};

// The sum over the (2R + 1)² box of the sampled unit-peak Gaussian of Sigma,
// kept in a float as it grows (about 2 pi Sigma²); 0 for Sigma 0 or below.
float KernelSum(float Sigma) {
    if (!(Sigma > 0)) return 0;
    const float c = 2.0f * Sigma * Sigma;
    const int64_t R = StarHalfWidth(c);
    std::vector<double> w(size_t(2 * R + 1));
    for (int64_t i = -R; i <= R; ++i) w[size_t(i + R)] = std::exp(-double(float(double(i * i) / double(c))));
    if (R > kLargestSummedHalfWidth) {
        // Too many terms to add one by one: the square of the axis sum.
        double axis = 0;
        for (double v : w) axis += v;
        return float(axis * axis);
    }
    float S = 0;
    for (double wi : w)
        for (double wj : w) S = float(double(S) + wi * wj);
    return S;
}

// P(j): the chance that a star's class index is j or below, index j having
// weight 3^(j/100); P(1000) is 1.
std::vector<float> BrightnessTable() {
    float T = 0;
    for (int i = 0; i <= 1000; ++i) T = float(double(T) + std::pow(3.0, i / 100.0));
    std::vector<float> P(1001);
    float running = 0;
    for (int j = 0; j <= 1000; ++j) {
        running = float(double(running) + std::pow(3.0, j / 100.0));
        P[size_t(j)] = running / T;
    }
    return P;
}

// Adds F at (x, y) shared bilinearly over the four pixels around it; shares
// for column Xmax or row Ymax are dropped.
void addPointStar(VBArray<float>& Image, float x, float y, float F) {
    const int32_t Xmax = Image.ubound(1), Ymax = Image.ubound(2);
    const int32_t ix = int32_t(std::floor(x)), iy = int32_t(std::floor(y));
    const double fx = double(x - float(ix)), fy = double(y - float(iy));
    const double f = double(F);
    auto add = [&](int32_t px, int32_t py, double share) { Image(px, py) = float(double(Image(px, py)) + share); };
    add(ix, iy, (1 - fx) * (1 - fy) * f);
    if (ix + 1 < Xmax) add(ix + 1, iy, fx * (1 - fy) * f);
    if (iy + 1 < Ymax) add(ix, iy + 1, (1 - fx) * fy * f);
    if (ix + 1 < Xmax && iy + 1 < Ymax) add(ix + 1, iy + 1, fx * fy * f);
}

// One object of the profile: centre, orientation (radians), weights A and
// B, scale b and peak P.
struct ObjectShape {
    float X, Y, Theta, A, B, b, P;
};

// The profile added to every pixel. The named intermediates are floats, the
// square and the division doubles. Rows go to the cores: each pixel is
// computed alone, so the result is the serial one.
void addObject(VBArray<float>& Image, const ObjectShape& o) {
    const int32_t Xmax = Image.ubound(1), Ymax = Image.ubound(2);
    const float st = float(std::sin(double(o.Theta))), ct = float(std::cos(double(o.Theta)));
    const size_t width = size_t(Xmax) + 1;
    Parallel::OverCores(
        size_t(Ymax) + 1,
        [&](size_t first, size_t last) {
            for (size_t y = first; y < last; ++y) {
                float* row = &Image(0, int32_t(y));
                const float dy = float(y) - o.Y;
                for (size_t x = 0; x < width; ++x) {
                    const float dx = float(x) - o.X;
                    const float u = st * dy + ct * dx;
                    const float v = -st * dx + ct * dy;
                    const float r = std::sqrt(o.A * (u * u) + o.B * (v * v));
                    const double q = double(r / o.b);
                    row[x] = float(double(row[x]) + double(o.P) / (q * q + 1));
                }
            }
        },
        std::max<size_t>(1, 65536 / width));
}

// Candidates for one random centre before the image is taken to admit none.
constexpr int kMostCandidates = 10000;

}  // namespace

void Synthetic_AddManyStars(VBArray<float>& Image, int32_t Number, float Sigma, float Photons, int32_t Seed,
                            Progress* progress) {
    const int32_t Xmax = Image.ubound(1), Ymax = Image.ubound(2);
    Progress none;
    Progress& p = progress ? *progress : none;
    p.start(QStringLiteral("Creating stars..."), float(int64_t(Number) + Xmax + Ymax));
    const float S = KernelSum(Sigma);
    const std::vector<float> P = BrightnessTable();
    RestartGenerator(Seed);
    int g = 0;
    for (int32_t k = 0; k <= Number; ++k) {
        // A draw beyond every entry keeps the previous star's class.
        const auto above = std::upper_bound(P.begin(), P.end(), Random::Rnd());
        if (above != P.end()) g = int(above - P.begin());
        const float F = float(std::pow(2.5, (1000 - g) / 100.0) * double(S * Photons));
        const float x = Random::Rnd() * float(Xmax);
        const float y = Random::Rnd() * float(Ymax);
        addPointStar(Image, x, y, F);
        p.set(float(k));
    }
    if (Sigma > 0 && fpConvolveWithGaussian(Image.ppsa(), Sigma, 1.0f) != 0)
        Ui::get().msgBox(QStringLiteral("Synthetic_AddManyStars"), Ui::OKOnly, QStringLiteral("Korvane Error."));
}

void CheckOneObject(float LongAxis, float ShortAxis) {
    if ((LongAxis + ShortAxis) / 2 == 0) throw KorError::standard(11, "Synthetic_AddOneObject");
    if (LongAxis < 0 || ShortAxis < 0) throw KorError::standard(5, "Synthetic_AddOneObject");
}

void CheckManyObjects(int32_t Xmax, int32_t Ymax, float Size) {
    if (Xmax < 1 || Ymax < 1) throw KorError::standard(5, "Synthetic_AddManyObjects");
    if (Size == 0) throw KorError::standard(11, "Synthetic_AddManyObjects");
    if (Size < 0) throw KorError::standard(5, "Synthetic_AddManyObjects");
}

void Synthetic_AddOneObject(VBArray<float>& Image, float X, float Y, float Peak, float LongAxis, float ShortAxis,
                            float PositionAngle) {
    CheckOneObject(LongAxis, ShortAxis);
    // 57.3 degrees to the radian, as the object windows have always used.
    addObject(Image, {X, Y, float(double(PositionAngle) / 57.3), LongAxis, ShortAxis,
                      (LongAxis + ShortAxis) / 2, Peak});
}

void Synthetic_AddManyObjects(VBArray<float>& Image, int32_t Number, float Size, float Peak, int32_t Seed,
                              Progress* progress) {
    const int32_t Xmax = Image.ubound(1), Ymax = Image.ubound(2);
    CheckManyObjects(Xmax, Ymax, Size);
    if (Number < 1) throw KorError::standard(9, "Synthetic_AddManyObjects");
    std::vector<ObjectShape> objects;
    objects.reserve(size_t(Number));
    Progress none;
    Progress& p = progress ? *progress : none;
    p.start(QStringLiteral("Creating objects..."), float(int64_t(Number) * 100 + Xmax));
    RestartGenerator(Seed);
    const float hx = float(Xmax / 2.0), hy = float(Ymax / 2.0);
    const float D = float(std::sqrt(double(hx) * hx + double(hy) * hy));
    // The draws stay in this order: phi and rho per candidate, then four per
    // accepted centre.
    auto reduced = [](float value) { return float(double(value) - double(value) * (double(Random::Rnd()) * 0.8)); };
    for (int candidates = 0; int32_t(objects.size()) < Number;) {
        const float phi = float(double(Random::Rnd()) * 6.2831853);
        const float rho = float(std::pow(double(Random::Rnd()), 1.4) * double(D));
        const float X = float(double(hx) + double(rho) * std::sin(double(phi)));
        const float Y = float(double(hy) + double(rho) * std::cos(double(phi)));
        if (0 < X && X < float(Xmax) && 0 < Y && Y < float(Ymax)) {
            ObjectShape o{X, Y, 0, 0, 0, Size, 0};
            o.Theta = float(double(Random::Rnd()) * 6.2831853);
            o.A = reduced(Size);
            o.B = reduced(Size);
            o.P = reduced(Peak);
            objects.push_back(o);
            candidates = 0;
        } else if (++candidates >= kMostCandidates) {
            throw KorError::standard(5, "Synthetic_AddManyObjects");
        }
    }
    for (size_t j = 0; j < objects.size(); ++j) {
        addObject(Image, objects[j]);
        p.set(float(int64_t(j + 1) * 100));
    }
}

double PoissonDeviate(double m) {
    if (m <= 0) return 0;
    if (m > 20) return m + double(Math::GaussianDeviate()) * std::sqrt(m);
    // ln k! for every k the loop can reach, computed once by LogGamma.
    static const std::vector<double> lnFactorial = [] {
        std::vector<double> t(1000);
        for (int k = 0; k < 1000; ++k) t[size_t(k)] = Math::LogGamma(double(k) + 1);
        return t;
    }();
    const double u = double(Random::Rnd());
    const double lnm = std::log(m);
    double total = 0;
    int k = 0;
    // The cumulative sum passes any draw below 1 long before k = 1000.
    do {
        total += std::exp(double(k) * lnm - m - lnFactorial[size_t(k)]);
        ++k;
    } while (!(total > u) && k < 1000);
    return double(k - 1);
}

namespace {
// Runs f(i) for every element of a plane over the cores; each element alone.
template <typename F>
void everyElement(size_t n, F f) {
    Parallel::OverCores(n, [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i) f(i);
    });
}

// The transmission of one dust donut at distance r from its centre: the hole
// inside Ri, the ring of transmission A out to S, one-pixel ramps at both
// edges.
float donutTransmission(float r, float Ri, float S, float A) {
    const float f = r - std::floor(r);
    if (r < Ri) return 1;
    if (Ri < r && r < Ri + 1) return f * A + (1 - f);
    if (r < S) return A;
    if (S < r && r < S + 1) return A + (1 - A) * f;
    return 1;
}
}  // namespace

VBArray<float> CCDDarkMap(int32_t Xmax, int32_t Ymax, float Temperature, int16_t DarkSeed, Progress* progress) {
    Progress none;
    Progress& p = progress ? *progress : none;
    VBArray<float> D(0, Xmax, 0, Ymax);
    // The draws run column by column (x outer, y inner) on one thread, so a
    // seed always gives the same map.
    p.start(QStringLiteral("Synthesizing Dark Current..."), float(Xmax));
    RestartGenerator(-int32_t(DarkSeed));
    const float warm = float(std::exp(double(Temperature) / 8.65));
    for (int32_t x = 0; x <= Xmax; ++x) {
        for (int32_t y = 0; y <= Ymax; ++y) {
            const double u = double(Random::Rnd());
            D(x, y) = float(1.082 * std::sqrt(std::tan(1.57 * u * u))) * warm;
        }
        p.set(float(x));
    }
    return D;
}

VBArray<float> CCDDarkFrame(const VBArray<float>& D, float Dark, float Exposure, float ReadTime, float Glow,
                            Progress* progress) {
    Progress none;
    Progress& p = progress ? *progress : none;
    const int32_t Xmax = D.ubound(1), Ymax = D.ubound(2);
    const size_t W = size_t(Xmax) + 1, H = size_t(Ymax) + 1, n = W * H;
    VBArray<float> E(0, Xmax, 0, Ymax);
    p.start(QStringLiteral("Reading Dark Frame..."), float(Xmax));
    // Float division by zero would pass silently: a one-row frame has no readout.
    if (Ymax == 0) throw KorError::standard(11, "Synthetic_SimulateCCDImage");
    const float perRow = ReadTime / float(Ymax);
    const float darkExposure = Dark * Exposure;
    const float* d = D.data();
    float* e = E.data();
    // Each piece of columns keeps its own running sums, row by row: the same
    // partial sums as down each column alone.
    Parallel::ForPieces(W, n < 65536 ? 1 : Parallel::CoreCount(), [&](size_t, size_t first, size_t last) {
        std::vector<float> R(last - first, 0.0f);
        for (size_t y = 0; y < H; ++y)
            for (size_t x = first; x < last; ++x) {
                const size_t i = y * W + x;
                R[x - first] += perRow * d[i];
                e[i] = d[i] * darkExposure + R[x - first];
            }
    });
    p.set(float(Xmax));

    const float G = Glow * Exposure;
    if (G > 0) {
        p.start(QStringLiteral("Adding Amplifier Glow..."), float(Xmax));
        everyElement(n, [&](size_t i) {
            const float x = float(i % W), y = float(i / W);
            e[i] += 10000 / ((x + 100) * (x + 100) + (y - 50) * (y - 50)) * G;
        });
        p.set(float(Xmax));
    }
    return E;
}

VBArray<float> CCDFlatMap(int32_t Xmax, int32_t Ymax, float Vignetting, int16_t Donuts, float DonutSize,
                          int16_t FlatSeed, Progress* progress) {
    Progress none;
    Progress& p = progress ? *progress : none;
    const size_t W = size_t(Xmax) + 1, n = W * (size_t(Ymax) + 1);
    VBArray<float> F(0, Xmax, 0, Ymax);
    float* f = F.data();
    p.start(QStringLiteral("Modeling Vignetting..."), float(Xmax));
    if (Vignetting == 1.0f) {
        F.fill(1.0f);
    } else {
        const float cx = float(Xmax) / 2, cy = float(Ymax) / 2;
        const float Rc = std::sqrt(cx * cx + cy * cy);
        const float fall = 1 - Vignetting;
        everyElement(n, [&](size_t i) {
            const float dx = float(i % W) - cx, dy = float(i / W) - cy;
            const float rho = std::sqrt(dx * dx + dy * dy) / Rc;
            f[i] = 1 - rho * fall * rho;
        });
    }
    p.set(float(Xmax));

    if (Donuts > 0) {
        p.start(QStringLiteral("Adding Dust Donuts..."), float(Donuts));
        RestartGenerator(-int32_t(FlatSeed));
        const float S = DonutSize;
        const float A = 1 - 4 / (S * S);
        const float Ri = std::nearbyint(S / 3);
        for (int32_t j = 0; j <= Donuts; ++j) {
            const float Xc = Random::Rnd() * float(Xmax);
            const float Yc = Random::Rnd() * float(Ymax);
            const int32_t x0 = std::max<int32_t>(0, int32_t(std::nearbyint(Xc - S - 1)));
            const int32_t x1 = std::min<int32_t>(Xmax, int32_t(std::nearbyint(Xc + S + 1)));
            const int32_t y0 = std::max<int32_t>(0, int32_t(std::nearbyint(Yc - S - 1)));
            const int32_t y1 = std::min<int32_t>(Ymax, int32_t(std::nearbyint(Yc + S + 1)));
            for (int32_t x = x0; x <= x1; ++x)
                for (int32_t y = y0; y <= y1; ++y) {
                    const float dx = float(x) - Xc, dy = float(y) - Yc;
                    F(x, y) *= donutTransmission(std::sqrt(dx * dx + dy * dy), Ri, S, A);
                }
            p.set(float(j));
        }
    }
    return F;
}

void Synthetic_SimulateCCDImage(VBArray<float>& Image, float Gain, float Bias, float ReadNoise, float Glow,
                                float ReadTime, float Exposure, float Dark, float Temperature, int16_t DarkSeed,
                                float Vignetting, int16_t Donuts, float DonutSize, int16_t FlatSeed,
                                Progress* progress) {
    const int32_t Xmax = Image.ubound(1), Ymax = Image.ubound(2);
    const size_t W = size_t(Xmax) + 1, n = W * (size_t(Ymax) + 1);
    Progress none;
    Progress& p = progress ? *progress : none;
    auto at = [W](int32_t x, int32_t y) { return size_t(y) * W + size_t(x); };

    VBArray<float> E = CCDDarkFrame(CCDDarkMap(Xmax, Ymax, Temperature, DarkSeed, &p), Dark, Exposure, ReadTime,
                                    Glow, &p);
    float* e = E.data();
    p.start(QStringLiteral("Modeling Poisson Noise..."), float(Xmax));
    Random::Randomize();
    for (int32_t x = 0; x <= Xmax; ++x) {
        for (int32_t y = 0; y <= Ymax; ++y) {
            float& v = e[at(x, y)];
            v = std::max(0.0f, float(PoissonDeviate(double(v))));
        }
        p.set(float(x));
    }

    const VBArray<float> F = CCDFlatMap(Xmax, Ymax, Vignetting, Donuts, DonutSize, FlatSeed, &p);
    const float* f = F.data();
    float* img = Image.data();
    p.start(QStringLiteral("Adjusting Photon Flux..."), float(Xmax));
    everyElement(n, [&](size_t i) { img[i] = f[i] * img[i]; });
    p.set(float(Xmax));

    p.start(QStringLiteral("Modeling Photon Noise..."), float(Xmax));
    Random::Randomize();
    for (int32_t x = 0; x <= Xmax; ++x) {
        for (int32_t y = 0; y <= Ymax; ++y) {
            float& v = img[at(x, y)];
            v = float(PoissonDeviate(double(v)));
        }
        p.set(float(x));
    }

    p.start(QStringLiteral("Summing Noise Sources..."), float(Xmax));
    for (int32_t x = 0; x <= Xmax; ++x) {
        for (int32_t y = 0; y <= Ymax; ++y) {
            const size_t i = at(x, y);
            const float g = Math::GaussianDeviate();
            const float v = (e[i] + img[i] + g * ReadNoise) / Gain + Bias;
            img[i] = v < 0 ? 0.0f : v;
        }
        p.set(float(x));
    }
}

double RealStarfieldScale(float FocalLength, float PixelSize) { return double(FocalLength / PixelSize); }

float RealStarfieldFlux(float Aperture, float Exposure, float ZeroMagFlux) {
    return float(double(Aperture) * double(Aperture) * (3.14159265358979 / 4) * 1e-6 * double(Exposure) *
                 double(ZeroMagFlux));
}

void Synthetic_AddRealStarfield(VBArray<float>& Image, double CenterRA, double CenterDec, float CatalogEpoch,
                                float ImageEpoch, float Aperture, float FocalLength, float PixelSize,
                                double PositionAngle, float ZeroMagFlux, float Exposure, float StarSigma,
                                float Noise) {
    if (!Astrometry::EnsureUCAC2Folder(QStringLiteral("Browse to the directory containing UCAC2 files."))) return;
    const QString title = QStringLiteral("Korvane.GetUCAC2Stars");
    // The field asked for is one degree square whatever the image covers.
    const double across = 1.0;
    Astrometry::UCAC2Search found =
        Astrometry::SearchUCAC2(KOR::UCAC2Path, CenterRA * 15, CenterDec, across, across);
    const int32_t n = found.status;
    if (n == Astrometry::UCAC2Search::kFailed) {
        Ui::get().msgBox(QStringLiteral("Error: Failure in GetUCAC2Stars routine."), Ui::OKOnly, title);
        return;
    }
    if (n == Astrometry::UCAC2Search::kNoIndex) {
        Ui::get().msgBox(QStringLiteral("Error: Failure to find UCAC2 index file."), Ui::OKOnly, title);
        return;
    }
    if (n < 0) throw KorError::standard(75, "Synthetic_AddRealStarfield");
    if (n == 0) {
        Ui::get().msgBox(QStringLiteral("Success, but no stars were found in that field."), Ui::OKOnly, title);
        return;
    }
    Ui::get().msgBox(QStringLiteral("Success: ") + QString::number(n) +
                         QStringLiteral(" stars were found in this field ") +
                         NumberFormat::Format(across, QStringLiteral("###0.000")) + QStringLiteral(" degrees across."),
                     Ui::OKOnly, title);

    const int32_t W = Image.ubound(1) + 1, H = Image.ubound(2) + 1;
    const bool move = std::fabs(float(ImageEpoch - CatalogEpoch)) > 0.01f;
    // The catalogue's positions carried forward to the image's epoch.
    const double years = double(ImageEpoch - CatalogEpoch);
    constexpr double kRad = 0.017453292519943278;
    const double a0 = CenterRA * 15 * kRad, d0 = CenterDec * kRad;
    const double s0 = std::sin(d0), c0 = std::cos(d0);
    const double k = RealStarfieldScale(FocalLength, PixelSize);
    const float phi = RealStarfieldFlux(Aperture, Exposure, ZeroMagFlux);
    const double cx = W / 2.0, cy = H / 2.0, XL = W - 2, YL = H - 2;
    // North turned from up towards east (left) by the position angle.
    const double pa = PositionAngle * kRad, cp = std::cos(pa), sp = std::sin(pa);
    for (const Astrometry::UCAC2Star& star : found.stars) {
        double ra = star.RA * 15, dec = star.Dec;
        if (move) {
            double shiftA = 0, shiftD = 0;
            Astrometry::ProperMotionShift(dec, star.PMRA, star.PMDec, years, shiftA, shiftD);
            ra += shiftA;
            dec += shiftD;
        }
        const double a = ra * kRad, d = dec * kRad;
        const double dA = a - a0;
        const double den = std::cos(d) * c0 * std::cos(dA) + std::sin(d) * s0;
        const double px = k * std::cos(d) * std::sin(dA) / den;
        const double py = k * (std::cos(d) * s0 * std::cos(dA) - std::sin(d) * c0) / den;
        const double dx = -px, dy = py;
        const double x = cx + cp * dx + sp * dy;
        const double y = YL - (cy - (-sp * dx + cp * dy));
        if (!(x > 0 && x < XL && y > 0 && y < YL)) continue;
        const int32_t ix = int32_t(std::floor(x)), iy = int32_t(std::floor(y));
        const double fx = double(float(x - ix)), fy = double(float(y - iy));
        const double F = std::pow(10.0, -0.4 * double(star.Mag100 / 100)) * double(phi);
        auto add = [&](int32_t qx, int32_t qy, double share) { Image(qx, qy) = float(double(Image(qx, qy)) + share); };
        add(ix, iy, (1 - fx) * F * (1 - fy));
        add(ix + 1, iy, fx * F * (1 - fy));
        add(ix, iy + 1, (1 - fx) * F * fy);
        add(ix + 1, iy + 1, fx * F * fy);
    }
    fpConvolveWithGaussian(Image.ppsa(), StarSigma, 1.0f);
    // The last column and row keep their blurred values: no noise, no limits.
    if (Noise > 0.001f)
        for (int32_t x = 0; x <= W - 2; ++x)
            for (int32_t y = 0; y <= H - 2; ++y) Image(x, y) += Math::GaussianDeviate() * Noise;
    for (int32_t x = 0; x <= W - 2; ++x)
        for (int32_t y = 0; y <= H - 2; ++y) Image(x, y) = std::clamp(Image(x, y), 0.0f, 65535.0f);
}

}  // namespace SyntheticImages
