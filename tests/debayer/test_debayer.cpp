// DeBayer: argument checks and status codes, locks, the scale step, the
// descriptor, and what every interpolation gives on known mosaics.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dbtest.h"

using dbtest::Call;
using dbtest::RGGB;

namespace {

// A negative marker written into the planes before a run, so any write DeBayer makes shows up.
constexpr float kUntouched = -7.0f;

// Whole-number values drawn from a fixed seed, so every run sees the same mosaic.
void fillRandom(Call& c, unsigned seed, float lo = 0, float hi = 60000) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(lo, hi);
    for (float& v : c.bayer.vec()) v = std::floor(d(rng));
}

void prefillPlanes(Call& c) {
    for (auto& p : c.ch) p.fill(kUntouched);
}

// The mean of code `code`'s mosaic values in the 3 x 3 window at (row, col),
// or NaN when the window holds none: what the frame of each method holds.
double windowMean(const Call& c, int code, int row, int col) {
    double sum = 0;
    int n = 0;
    // Window positions outside the image are skipped, so corner and edge means use fewer values.
    // The 1 x 1 image gives NaN for every colour except its own.
    for (int y = row - 1; y <= row + 1; ++y)
        for (int x = col - 1; x <= col + 1; ++x) {
            if (y < 0 || x < 0 || y >= c.H || x >= c.W) continue;
            int k = c.code(y, x);
            // With three colours, code 3 positions count as green (1), as DeBayer merges them.
            if (c.colors == 3 && k == 3) k = 1;
            if (k == code) {
                sum += c.bayer(x, y);
                ++n;
            }
        }
    return n ? sum / n : NAN;
}

bool locksReleased(Call& c) {
    // Matrix is not checked, and an array without a descriptor passes.
    for (auto* a : {&c.bayer, &c.ch[0], &c.ch[1], &c.ch[2], &c.ch[3], &c.scale})
        if (a->psa() && a->psa()->cLocks != 0) return false;
    return true;
}

}  // namespace

TEST(DeBayerStatus, RefusedArgumentsChangeNothing) {
    struct Case {
        const char* what;
        std::function<void(Call&)> spoil;
        int32_t status;
    };
    const std::vector<Case> cases = {
        {"Bayer never dimensioned", [](Call& c) { c.bayer.erase(); }, 1},
        {"Bayer one-dimensional", [](Call& c) { c.bayer.redim({0}, {c.W * c.H - 1}); }, 1},
        {"Bayer 8-byte elements", [](Call& c) { c.bayer.psa()->cbElements = 8; }, 2},
        {"Bayer's size before Ch0's dimensions",
         [](Call& c) {
             c.bayer.psa()->cbElements = 8;
             c.ch[0].redim({0}, {9});
         },
         2},
        {"Ch2 one-dimensional", [](Call& c) { c.ch[2].redim({0}, {c.W * c.H - 1}); }, 1},
        {"Ch3 2-byte elements", [](Call& c) { c.ch[3].psa()->cbElements = 2; }, 2},
        {"Scale two-dimensional", [](Call& c) { c.scale.redim2(0, 1, 0, 1); }, 1},
        {"Scale 8-byte elements", [](Call& c) { c.scale.psa()->cbElements = 8; }, 2},
        {"Ch2 one column narrower", [](Call& c) { c.ch[2].redim2(0, c.W - 2, 0, c.H - 1); }, 3},
        {"Ch1 one row shorter", [](Call& c) { c.ch[1].redim2(0, c.W - 1, 0, c.H - 2); }, 3},
        {"Ch0 with sides swapped", [](Call& c) { c.ch[0].redim2(0, c.H - 1, 0, c.W - 1); }, 3},
        {"Colors 0", [](Call& c) { c.colors = 0; }, 3},
        {"Colors 5", [](Call& c) { c.colors = 5; }, 3},
        {"Scale shorter than the codes used",
         [](Call& c) {
             // RGGB uses codes 0..2, so two scales are too few.
             c.doScale = 1;
             c.scale.redim({0}, {1});
         },
         3},
        {"second green unmerged needs four scales",
         [](Call& c) {
             // Four colours with this pattern use code 3 as well, so three scales are one short.
             c.doScale = 1;
             c.colors = 4;
             c.filters = 0xB4B4B4B4u;
             c.scale.redim({0}, {2});
         },
         3},
        {"AHD without a matrix",
         [](Call& c) {
             c.method = diAHD;
             c.matrix.erase();
         },
         1},
        {"AHD with 8-byte matrix elements",
         [](Call& c) {
             c.method = diAHD;
             c.matrix.psa()->cbElements = 8;
         },
         2},
        {"AHD with 11 matrix values",
         [](Call& c) {
             c.method = diAHD;
             // The matrix is dimensioned 3 x 4, so 12 values are expected and 11 are refused.
             c.matrix.redim({0}, {10});
         },
         3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Call c(8, 6);
        fillRandom(c, 1);
        prefillPlanes(c);
        // Scaling by 2 is switched on in every case, so an unchanged mosaic afterwards proves the
        // scale step never ran.
        c.doScale = 1;
        c.scale.fill(2.0f);
        k.spoil(c);
        const std::vector<float> before = c.bayer.vec();
        std::vector<float> planes[4];
        for (int i = 0; i < 4; ++i) planes[i] = c.ch[i].vec();
        EXPECT_EQ(c.run(), k.status);
        EXPECT_EQ(c.bayer.vec(), before);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(c.ch[i].vec(), planes[i]) << "plane " << i;
        EXPECT_TRUE(locksReleased(c));
    }
}

TEST(DeBayerStatus, ArgumentsOnlyReadWhenUsed) {
    // A short Scale without scaling, a missing Matrix for the other methods
    // or for AHD with four colours: nothing reads them, so the call succeeds.
    Call a(8, 6);
    // Scaling is off, so the single-entry Scale is never read.
    a.scale.redim({0}, {0});
    EXPECT_EQ(a.run(), 0);
    // Three colours merge code 3 into 1: three scales are enough.
    Call b(8, 6);
    b.doScale = 1;
    b.filters = 0xB4B4B4B4u;
    b.scale.redim({0}, {2});
    EXPECT_EQ(b.run(), 0);
    for (int32_t method : {diBilinear, diVNG, diPPG}) {
        Call c(8, 6);
        c.method = method;
        c.matrix.erase();
        EXPECT_EQ(c.run(), 0) << method;
    }
    Call d(8, 6);
    // AHD with four colours writes nothing (see PpgAndAhdNeedThreeColours), so its matrix is never
    // read.
    d.method = diAHD;
    d.colors = 4;
    d.matrix.erase();
    EXPECT_EQ(d.run(), 0);
}

TEST(DeBayerStatus, FailedLockReleasesTheLocksTakenAndTouchesNothing) {
    Call c(8, 6);
    fillRandom(c, 2);
    prefillPlanes(c);
    c.doScale = 1;
    // With scaling on, an unchanged mosaic shows the failed lock stopped the run before the scale
    // step.
    c.scale.fill(3.0f);
    const std::vector<float> before = c.bayer.vec();
    // The lock on Ch2 fails after Bayer, Ch0 and Ch1 may already be locked. Status 4 must come
    // with all of those locks released.
    safearray_test::failNextLock(c.ch[2].psa());
    EXPECT_EQ(c.run(), 4);
    EXPECT_TRUE(locksReleased(c));
    EXPECT_EQ(c.bayer.vec(), before);
    EXPECT_EQ(c.at(0, 2, 2), kUntouched);
    // The next call locks normally.
    EXPECT_EQ(c.run(), 0);
    EXPECT_TRUE(locksReleased(c));
}

TEST(DeBayerStatus, FailedUnlockGives5AfterTheWork) {
    Call c(8, 6);
    fillRandom(c, 3);
    prefillPlanes(c);
    safearray_test::failNextUnlock(c.scale.psa());
    EXPECT_EQ(c.run(), 5);
    EXPECT_TRUE(locksReleased(c));
    // (2, 2) is a red position, and Ch0 holding the mosaic value there shows the interpolation ran
    // before status 5.
    EXPECT_EQ(c.at(0, 2, 2), c.bayer(2, 2));  // interpolated
}

TEST(DeBayerStatus, WorkBufferThatCannotBeAllocatedGives9) {
    // AHD's tile block is over 3 MB: cap the address space just above what
    // the process uses now, so that allocation fails and nothing else does.
    Call c(64, 64);
    fillRandom(c, 4);
    prefillPlanes(c);
    c.method = diAHD;
    long pages = 0;
    {
        std::ifstream statm("/proc/self/statm");
        // The first field of /proc/self/statm is the process's total size in pages.
        statm >> pages;
    }
    ASSERT_GT(pages, 0);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    rlimit tight = old;
    // The cap is the current size plus 1 MiB, too little for AHD's block of over 3 MB but enough
    // for the rest of the call.
    tight.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (1u << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    const int32_t status = c.run();
    // The old limit is restored before any check, so a failing check does not run under the cap.
    setrlimit(RLIMIT_AS, &old);
    EXPECT_EQ(status, 9);
    EXPECT_TRUE(locksReleased(c));
}

TEST(DeBayerStatus, UnknownMethodOnlyScales) {
    Call c(6, 4);
    fillRandom(c, 5, 0, 100);
    prefillPlanes(c);
    // With method 4 only the scale step runs: each mosaic value is multiplied by its code's scale,
    // and every plane keeps the marker.
    c.method = 4;
    c.doScale = 1;
    c.scale(0) = 2, c.scale(1) = 3, c.scale(2) = 5;
    const std::vector<float> before = c.bayer.vec();
    EXPECT_EQ(c.run(), 0);
    for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x) EXPECT_EQ(c.bayer(x, y), before[y * c.W + x] * c.scale(c.code(y, x)));
    for (auto& p : c.ch)
        EXPECT_TRUE(std::all_of(p.vec().begin(), p.vec().end(), [](float v) { return v == kUntouched; }));
}

TEST(DeBayerStatus, PpgAndAhdNeedThreeColours) {
    for (int32_t method : {diAHD, diPPG}) {
        Call c(12, 12);
        fillRandom(c, 6);
        prefillPlanes(c);
        c.method = method;
        // PPG and AHD return 0 with four colours but write no plane.
        c.colors = 4;
        EXPECT_EQ(c.run(), 0);
        for (auto& p : c.ch)
            EXPECT_TRUE(std::all_of(p.vec().begin(), p.vec().end(), [](float v) { return v == kUntouched; }));
    }
}

TEST(DeBayerScale, MultipliesByTheMergedCodesScaleEachCall) {
    Call c(6, 4);
    fillRandom(c, 7, 1, 50);
    c.filters = 0xB4B4B4B4u;  // second greens at odd rows, even columns
    c.scale(0) = 2, c.scale(1) = 3, c.scale(2) = 5, c.scale(3) = 7;
    const std::vector<float> before = c.bayer.vec();
    // doScale 0 and -1 both leave the mosaic as it was.
    for (int32_t off : {0, -1}) {
        c.doScale = off;
        EXPECT_EQ(c.run(), 0);
        EXPECT_EQ(c.bayer.vec(), before);
    }
    c.doScale = 1;
    ASSERT_EQ(c.run(), 0);
    // Scaling writes back into the mosaic, so two calls multiply each value by the scale twice: s
    // * s.
    ASSERT_EQ(c.run(), 0);
    // Three colours: code 3 positions take the green scale.
    const float merged[4] = {2, 3, 5, 3};
    for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x) {
            float s = merged[c.code(y, x)];
            EXPECT_EQ(c.bayer(x, y), before[y * c.W + x] * s * s) << x << "," << y;
        }
}

TEST(DeBayerDescriptor, SecondGreenMergesWithThreeColoursAndFillsCh3WithFour) {
    for (int32_t method : {diBilinear, diVNG, diAHD, diPPG}) {
        SCOPED_TRACE(method);
        Call merged(20, 16), plain(20, 16);
        fillRandom(merged, 8);
        // Both calls get the same mosaic. The merged pattern with three colours must give the same
        // four planes as plain RGGB for every method.
        plain.bayer = merged.bayer;
        merged.filters = 0xB4B4B4B4u;
        merged.method = plain.method = method;
        prefillPlanes(merged);
        prefillPlanes(plain);
        ASSERT_EQ(merged.run(), 0);
        ASSERT_EQ(plain.run(), 0);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(merged.ch[k].vec(), plain.ch[k].vec());
    }
    // Four colours: the second greens are a colour of their own.
    Call four(20, 16);
    fillRandom(four, 9);
    four.filters = 0xB4B4B4B4u;
    four.colors = 4;
    ASSERT_EQ(four.run(), 0);
    // Only the interior is checked. Each position's own colour holds its mosaic value.
    for (int y = 1; y < four.H - 1; ++y)
        for (int x = 1; x < four.W - 1; ++x) {
            const int k = four.code(y, x);
            EXPECT_EQ(four.at(k, y, x), four.bayer(x, y));
            if (k == 0) {  // the two in its column
                EXPECT_FLOAT_EQ(four.at(3, y, x), float(windowMean(four, 3, y, x)));
            }
        }
}

TEST(DeBayerBilinear, KnownMeansAtRedAndGreenPixels) {
    Call c(7, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) c.bayer(x, y) = float((y * 7 + x) * (y * 7 + x) % 97) - 20;  // some negative
    prefillPlanes(c);
    ASSERT_EQ(c.run(), 0);
    auto v = [&](int row, int col) { return double(c.bayer(col, row)); };
    // Red at (2, 2): green from the four edge neighbours, blue from the corners.
    EXPECT_FLOAT_EQ(c.at(0, 2, 2), c.bayer(2, 2));
    EXPECT_FLOAT_EQ(c.at(1, 2, 2), float((v(1, 2) + v(3, 2) + v(2, 1) + v(2, 3)) / 4));
    EXPECT_FLOAT_EQ(c.at(2, 2, 2), float((v(1, 1) + v(1, 3) + v(3, 1) + v(3, 3)) / 4));
    // Green at (2, 3): red from its row, blue from its column.
    EXPECT_FLOAT_EQ(c.at(0, 2, 3), float((v(2, 2) + v(2, 4)) / 2));
    EXPECT_FLOAT_EQ(c.at(1, 2, 3), c.bayer(3, 2));
    EXPECT_FLOAT_EQ(c.at(2, 2, 3), float((v(1, 3) + v(3, 3)) / 2));
    // Nothing clipped: the mosaic's negative values come through.
    EXPECT_LT(*std::min_element(c.ch[1].vec().begin(), c.ch[1].vec().end()), 0.0f);
    // The frame is the window mean of each colour; Ch3 is left alone.
    for (int k = 0; k < 3; ++k) {
        // Corner, bottom-edge and right-edge pixels are each checked against the window mean for
        // every colour.
        EXPECT_FLOAT_EQ(c.at(k, 0, 0), float(windowMean(c, k, 0, 0)));
        EXPECT_FLOAT_EQ(c.at(k, 6, 3), float(windowMean(c, k, 6, 3)));
        EXPECT_FLOAT_EQ(c.at(k, 4, 6), float(windowMean(c, k, 4, 6)));
    }
    EXPECT_TRUE(std::all_of(c.ch[3].vec().begin(), c.ch[3].vec().end(), [](float x) { return x == kUntouched; }));
}

TEST(DeBayerBilinear, OnePixelImageWritesOnlyItsOwnColour) {
    Call c(1, 1);
    c.bayer(0, 0) = 123.5f;
    prefillPlanes(c);
    ASSERT_EQ(c.run(), 0);
    // The window holds only the red value, so green, blue and Ch3 keep the marker.
    EXPECT_EQ(c.at(0, 0, 0), 123.5f);
    EXPECT_EQ(c.at(1, 0, 0), kUntouched);
    EXPECT_EQ(c.at(2, 0, 0), kUntouched);
    EXPECT_EQ(c.at(3, 0, 0), kUntouched);
}

// A uniform colour comes back uniform from every method and pattern (AHD's
// red and blue at blue and red positions carry its +1 / 4 rounding term).
TEST(DeBayerMethods, UniformColourStaysUniform) {
    // 3000.5 is not a whole number, so truncation or rounding to integers would show.
    const double rgb[3] = {1000, 20000, 3000.5};
    for (uint32_t f : {dbtest::RGGB, dbtest::BGGR, dbtest::GRBG, dbtest::GBRG})
        for (int32_t method : {diBilinear, diVNG, diAHD, diPPG}) {
            SCOPED_TRACE(std::to_string(method) + " " + std::to_string(f));
            Call c(30, 24);
            c.filters = f;
            c.method = method;
            c.sample([&](int k, int, int) { return rgb[k]; });
            ASSERT_EQ(c.run(), 0);
            // AHD is checked 5 pixels in from each side and within 0.25; the other methods are
            // checked everywhere and must be exact.
            const int margin = method == diAHD ? 5 : 0;
            const double tol = method == diAHD ? 0.25 : 0.0;
            for (int y = margin; y < c.H - margin; ++y)
                for (int x = margin; x < c.W - margin; ++x)
                    for (int k = 0; k < 3; ++k) ASSERT_NEAR(c.at(k, y, x), rgb[k], tol) << y << "," << x << " " << k;
        }
}

// A smooth image (swings of 10000 over about 100 pixels) sampled into a
// mosaic comes back within a tolerance. VNG's colour differences over
// several directions blur gradients most; LibRaw's VNG errs as much (oracle).
TEST(DeBayerMethods, SmoothImageIsRecoveredInTheInterior) {
    struct Case {
        int32_t method;
        double maxError;
    };
    // Each method has its own worst-error bound, taken over every colour in the interior.
    for (Case k : {Case{diBilinear, 20}, Case{diVNG, 120}, Case{diAHD, 50}, Case{diPPG, 40}})
        for (uint32_t f : {dbtest::RGGB, dbtest::GBRG}) {
            SCOPED_TRACE(std::to_string(k.method) + " " + std::to_string(f));
            Call c(80, 64);
            c.filters = f;
            c.method = k.method;
            c.sample(dbtest::smooth);
            ASSERT_EQ(c.run(), 0);
            double worst = 0;
            // A 6-pixel border is left out, which covers the widest frame among the methods.
            for (int y = 6; y < c.H - 6; ++y)
                for (int x = 6; x < c.W - 6; ++x)
                    for (int ch = 0; ch < 3; ++ch)
                        worst = std::max(worst, std::fabs(c.at(ch, y, x) - dbtest::smooth(ch, y, x)));
            EXPECT_LT(worst, k.maxError);
        }
}

TEST(DeBayerVng, FrameIsBilinearAndOwnColourIsTheMosaic) {
    Call vng(24, 20), lin(24, 20);
    fillRandom(vng, 10);
    lin.bayer = vng.bayer;
    vng.method = diVNG;
    ASSERT_EQ(vng.run(), 0);
    ASSERT_EQ(lin.run(), 0);
    int differing = 0;
    for (int y = 0; y < vng.H; ++y)
        for (int x = 0; x < vng.W; ++x) {
            // The 2-pixel frame must match bilinear exactly, and inside it at least some values
            // must differ.
            const bool frame = y < 2 || x < 2 || y >= vng.H - 2 || x >= vng.W - 2;
            for (int k = 0; k < 3; ++k) {
                if (frame) {
                    EXPECT_EQ(vng.at(k, y, x), lin.at(k, y, x)) << y << "," << x;
                } else if (vng.at(k, y, x) != lin.at(k, y, x)) ++differing;
            }
            // The own-colour check leaves out only the outermost ring of pixels.
            if (!(y == 0 || x == 0 || y == vng.H - 1 || x == vng.W - 1)) {
                EXPECT_EQ(vng.at(vng.code(y, x), y, x), vng.bayer(x, y));
            }
        }
    EXPECT_GT(differing, 100);  // the interior really was refined
}

TEST(DeBayerVng, TooFewRowsKeepTheBilinearResult) {
    // Heights 3 to 5 leave VNG no interior rows, so all three planes equal the bilinear result.
    for (int h : {3, 4, 5}) {
        Call vng(12, h), lin(12, h);
        fillRandom(vng, 11, 100, 200);
        lin.bayer = vng.bayer;
        vng.method = diVNG;
        ASSERT_EQ(vng.run(), 0);
        ASSERT_EQ(lin.run(), 0);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(vng.ch[k].vec(), lin.ch[k].vec()) << h;
    }
}

TEST(DeBayerPpg, GreenFromTheSmallerGradientWithinItsNeighbours) {
    // Green at the red pixel (4, 4) of a 9 x 9 RGGB mosaic from the seven
    // values through it in each direction (index 3 is the pixel itself).
    struct Case {
        const char* what;
        float h[7], v[7];
        float green;
    };
    const Case cases[] = {
        {"vertical gradient smaller, limited to the upper and lower values",
         {12, 12, 0, 12, 100, 12, 12}, {10, 0, 10, 12, 14, 0, 14}, 14},
        {"equal gradients take the horizontal guess",
         {0, 0, 10, 0, 10, 0, 0}, {10, 0, 20, 0, 20, 0, 10}, 10},
        {"differences under 1 count as 0",
         {5, 5, 5, 5, 5.9f, 5, 5}, {5, 5, 5, 5, 5, 5, 5}, ((5 + 5 + 5.9f) * 2 - 5 - 5) * 0.25f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Call c(9, 9);
        c.method = diPPG;
        for (int i = 0; i < 7; ++i) {
            c.bayer(1 + i, 4) = k.h[i];
            // The column loop writes over the centre (4, 4) with v[3], so each case uses the same
            // value at index 3 of h and v.
            c.bayer(4, 1 + i) = k.v[i];
        }
        ASSERT_EQ(c.run(), 0);
        EXPECT_EQ(c.at(1, 4, 4), k.green);
    }
}

TEST(DeBayerPpg, NothingClippedAndFrameFromTheWindowMeans) {
    Call c(16, 16);
    std::mt19937 rng(12);
    // Extreme 0 / 65535 noise pushes the estimates hardest toward values outside the range.
    for (float& v : c.bayer.vec()) v = (rng() & 1) ? 65535.0f : 0.0f;
    c.method = diPPG;
    ASSERT_EQ(c.run(), 0);
    float lo = 0, hi = 0;
    for (int k : {0, 2})
        for (float v : c.ch[k].vec()) lo = std::min(lo, v), hi = std::max(hi, v);
    // Red and blue estimates go below 0 and above 65535, which shows that PPG does not clip.
    EXPECT_LT(lo, 0.0f);
    EXPECT_GT(hi, 65535.0f);
    for (int x = 0; x < c.W; ++x)
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(c.at(k, 0, x), float(windowMean(c, k, 0, x)));
    // Row 1's greens hold their mosaic value.
    for (int x = 1; x < c.W - 1; ++x)
        if (c.code(1, x) == 1) {
            EXPECT_EQ(c.at(1, 1, x), c.bayer(x, 1));
        }
}

TEST(DeBayerAhd, EstimatesStayInRangeAndTheFrameIsTheWindowMeans) {
    Call c(40, 36);
    std::mt19937 rng(13);
    for (float& v : c.bayer.vec()) v = (rng() & 1) ? 65535.0f : 0.0f;
    c.method = diAHD;
    ASSERT_EQ(c.run(), 0);
    for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x)
            for (int k = 0; k < 3; ++k) {
                const float v = c.at(k, y, x);
                // AHD's estimates all stay within 0..65535, unlike PPG's on the same kind of
                // noise.
                EXPECT_TRUE(v >= 0 && v <= 65535) << v;
                // The outer 5 pixels on every side are the window means.
                if (y < 5 || x < 5 || y >= c.H - 5 || x >= c.W - 5) {
                    EXPECT_FLOAT_EQ(v, float(windowMean(c, k, y, x))) << y << "," << x;
                }
            }
}

TEST(DeBayerAhd, SmallImagesHoldTheWindowMeansOnly) {
    for (int side : {5, 7, 10}) {
        // With width side + 3 and height 5, 7 or 10, every pixel of each image equals its window
        // mean.
        Call c(side + 3, side);
        fillRandom(c, 14);
        c.method = diAHD;
        ASSERT_EQ(c.run(), 0);
        for (int y = 0; y < c.H; ++y)
            for (int x = 0; x < c.W; ++x)
                for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(c.at(k, y, x), float(windowMean(c, k, y, x)));
    }
}
