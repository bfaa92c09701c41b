// Automatic dark matching: the hot-pixel table of a master dark (its size,
// order, amplitudes and what it takes from small or sparse darks) and the
// matched factor with the subtraction it drives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../shell/frameapp.h"
#include "calibration/darkmatch.h"
#include "fileio/masterstore.h"
#include "fileio/documenttypes.h"
#include "planes.h"
#include "ui/scriptedui.h"

using namespace Calibration;
using caltest::filled;

namespace {

// A dark stored as the setup window stores a grey one, then its table built.
void storeDarkAndBuild(const VBArray<float>& dark) {
    ClearMasterDark();
    MasterDark = dark;
    DarkImageType = itImageFrame;
    SetDarkLoaded(QString());
    BuildHotPixelTable();
}

class DarkMatch : public ::testing::Test {
protected:
    void SetUp() override {
        frameApp();
        InitializeMasterStore();
    }
    void TearDown() override { InitializeMasterStore(); }
    ScriptedUi ui;
};

TEST_F(DarkMatch, TableSizeFollowsTheFrameSize) {
    struct Case {
        int w, h;
        int32_t n;
    };
    for (Case c : {Case{1024, 1024, 180}, Case{765, 510, 180}, Case{252, 242, 160}, Case{6000, 4000, 200}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        VBArray<float> dark(0, c.w - 1, 0, c.h - 1);
        float* p = dark.data();
        for (size_t i = 0; i < dark.size(); ++i) p[i] = float(1 + (i * 2654435761u) % 60000);
        storeDarkAndBuild(dark);
        EXPECT_EQ(HotPixelCount, c.n);
        ASSERT_EQ(HotPixelTable.size(), size_t(c.n));
        // Brightest first.
        for (size_t i = 1; i < HotPixelTable.size(); ++i) {
            const HotPixel &a = HotPixelTable[i - 1], &b = HotPixelTable[i];
            EXPECT_GE(dark(int(a.x), int(a.y)), dark(int(b.x), int(b.y)));
        }
    }
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(DarkMatch, EqualPixelsAreTakenRowByRowAndMeasuredOnTheirOddNeighbours) {
    VBArray<float> dark = filled(20, 20, 10);
    dark(7, 10) = 50;
    dark(4, 10) = 50;
    dark(3, 9) = 50;  // (4, 10) is one of its four neighbours
    dark(12, 8) = 50;
    dark(15, 15) = 60;
    dark(14, 15) = dark(16, 15) = 200;  // brighter than the hot pixel between them
    storeDarkAndBuild(dark);
    ASSERT_GE(HotPixelTable.size(), size_t(7));
    struct Entry {
        float x, y, amplitude;
    };
    const Entry expected[] = {
        {14, 15, 178},  // 200 - (60 + 10 + 10 + 10) / 4, 22.5 dropping to 22
        {16, 15, 178},
        {15, 15, 1},  // 60 - (200 + 10 + 200 + 10) / 4 is below 1
        {12, 8, 40},
        {3, 9, 30},  // 50 - (10 + 50 + 10 + 10) / 4
        {4, 10, 40},
        {7, 10, 40},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(HotPixelTable[i].x, expected[i].x);
        EXPECT_EQ(HotPixelTable[i].y, expected[i].y);
        EXPECT_EQ(HotPixelTable[i].amplitude, expected[i].amplitude);
    }
}

// Hot pixels on a dark of 0 with a blank (NaN) or infinite value beside
// them, and the same dark without: a value that is not finite is left out of
// the level and the divisor, and an entry with no finite neighbour is left
// out of the table.
TEST_F(DarkMatch, NeighboursThatAreNotFiniteAreLeftOutOfTheLevel) {
    VBArray<float> clean = filled(30, 30, 0);
    clean(10, 10) = 500;
    clean(9, 10) = clean(9, 11) = clean(11, 11) = 30;  // (11, 10) is blank below
    clean(20, 15) = 400;                               // all four neighbours blank below
    clean(15, 20) = 300;
    clean(14, 20) = 30;  // (16, 21) is minus infinity below
    VBArray<float> blank = clean;
    blank(11, 10) = std::nanf("");
    blank(21, 15) = blank(21, 16) = blank(19, 15) = blank(19, 16) = std::nanf("");
    blank(16, 21) = -INFINITY;

    struct Entry {
        float x, y, amplitude;
    };
    const std::vector<Entry> cleanTable = {
        {10, 10, 478},  // 500 - (0 + 30 + 30 + 30) / 4, 22.5 dropping to 22
        {20, 15, 400}, {15, 20, 293},  // 300 - 30 / 4
        {9, 10, 1},     {9, 11, 30},  {11, 11, 30}, {14, 20, 1},
    };
    const std::vector<Entry> blankTable = {
        {10, 10, 470},  // 500 - (30 + 30 + 30) / 3
        {15, 20, 290},  // 300 - 30 / 3
        {9, 10, 1},     {9, 11, 30}, {11, 11, 30}, {14, 20, 1},
    };
    struct Case {
        const char* name;
        const VBArray<float>& dark;
        const std::vector<Entry>& table;
    };
    for (const Case& c : {Case{"clean", clean, cleanTable}, Case{"blank", blank, blankTable}}) {
        SCOPED_TRACE(c.name);
        storeDarkAndBuild(c.dark);
        ASSERT_EQ(HotPixelCount, int32_t(c.table.size()));
        ASSERT_EQ(HotPixelTable.size(), c.table.size());
        for (size_t i = 0; i < c.table.size(); ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(HotPixelTable[i].x, c.table[i].x);
            EXPECT_EQ(HotPixelTable[i].y, c.table[i].y);
            EXPECT_EQ(HotPixelTable[i].amplitude, c.table[i].amplitude);
        }
        EXPECT_EQ(HotPixelTableCurrent, -1);
    }
    EXPECT_TRUE(ui.calls.empty());
}

// The selection as first described: N scans of the central region, each
// taking the first strictly brightest pixel above 0 and zeroing it.
std::vector<std::pair<int, int>> scanSelection(VBArray<float> w, int n) {
    const int X = w.ubound(1), Y = w.ubound(2);
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < n; ++i) {
        float max = 0;
        int bx = -1, by = -1;
        for (int y = Y / 10; y <= 9 * Y / 10; ++y)
            for (int x = X / 10; x <= 9 * X / 10; ++x)
                if (w(x, y) > max) max = w(x, y), bx = x, by = y;
        if (bx < 0) break;
        out.emplace_back(bx, by);
        w(bx, by) = 0;
    }
    return out;
}

TEST_F(DarkMatch, SelectionMatchesRepeatedScansOnManyTies) {
    // Few distinct values, zeros and negatives: ties everywhere, and fewer
    // positive pixels than the largest N asked for.
    VBArray<float> dark(0, 49, 0, 39);
    float* p = dark.data();
    for (size_t i = 0; i < dark.size(); ++i) p[i] = float(int((i * 2654435761u) >> 7) % 7 - 2);
    for (int n : {1, 37, 180, 2000}) {
        SCOPED_TRACE(n);
        const std::vector<HotPixel> table = SelectHotPixels(dark, n);
        const auto reference = scanSelection(dark, n);
        ASSERT_EQ(table.size(), reference.size());
        for (size_t i = 0; i < table.size(); ++i) {
            ASSERT_EQ(table[i].x, float(reference[i].first)) << i;
            ASSERT_EQ(table[i].y, float(reference[i].second)) << i;
        }
    }
}

TEST_F(DarkMatch, SparseAndSmallDarksKeepWhatIsFound) {
    // Three positive pixels in the centre (a NaN is never taken; the bright
    // pixel on the border lies outside the central region).
    VBArray<float> sparse = filled(40, 40, 0);
    sparse(20, 20) = 5;
    sparse(10, 30) = 7;
    sparse(25, 5) = 3;
    sparse(30, 20) = std::nanf("");
    sparse(1, 1) = 1000;
    storeDarkAndBuild(sparse);
    ASSERT_EQ(HotPixelCount, 3);
    ASSERT_EQ(HotPixelTable.size(), size_t(3));
    EXPECT_EQ(HotPixelTable[0].x, 10.0f);
    EXPECT_EQ(HotPixelTable[2].y, 5.0f);

    // Darks under ten pixels wide or high: every entry has its left, right
    // and lower neighbours in the frame, even where they are the brightest.
    struct Size {
        int w, h;
    };
    for (Size s : {Size{9, 30}, Size{30, 9}, Size{3, 3}, Size{2, 2}, Size{1, 40}}) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        VBArray<float> dark = filled(s.w, s.h, 1);
        for (int y = 0; y < s.h; ++y) dark(0, y) = dark(s.w - 1, y) = 1000;
        for (int x = 0; x < s.w; ++x) dark(x, s.h - 1) = 1000;
        storeDarkAndBuild(dark);
        EXPECT_EQ(HotPixelCount, int32_t(HotPixelTable.size()));
        for (const HotPixel& h : HotPixelTable) {
            EXPECT_GE(h.x, 1);
            EXPECT_LE(h.x, float(s.w - 2));
            EXPECT_LE(h.y, float(s.h - 2));
        }
    }
    EXPECT_EQ(HotPixelCount, 0);  // one pixel wide
}

// A 64 x 64 dark of level 100 with hot pixels well above it.
VBArray<float> hotDark() {
    VBArray<float> dark = filled(64, 64, 100);
    for (int i = 0; i < 12; ++i) dark(10 + 4 * i, 12 + 3 * i) = 1000 + 37 * float(i);
    return dark;
}

TEST_F(DarkMatch, TheDarkItselfMatchesWithFactorOne) {
    const VBArray<float> dark = hotDark();
    storeDarkAndBuild(dark);
    BiasMode = bmConstant;
    BiasConstant = 0;
    VBArray<float> plane = dark;
    EXPECT_EQ(DarkMatchImage(plane), 1.0f);
    for (float v : plane.vec()) ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(MasterDark.vec(), dark.vec());
    EXPECT_TRUE(ui.calls.empty());
}

// A table of hot pixels of amplitude 1 whose image values are the ratios.
struct FactorCase {
    std::string name;
    std::vector<float> ratios;
    float k;
};

TEST_F(DarkMatch, FactorIsTheTrimmedMeanOfThePositiveRatios) {
    const FactorCase cases[] = {
        {"no ratio", {}, 0.0001f},
        {"one ratio is used whole", {3}, 3},
        {"zero and negative ratios are dropped", {-1, 0, 4}, 4},
        {"two ratios: the smaller", {8, 2}, 2},
        {"three ratios: the lower two", {9, 1, 2}, 1.5f},
        {"ten ratios: the third to the seventh", {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 5},
        {"far above ten", {50, 60}, 10},
        {"far below the least", {0.00001f}, 0.0001f},
    };
    for (const FactorCase& c : cases) {
        SCOPED_TRACE(c.name);
        InitializeMasterStore();
        const int w = 3 * int(c.ratios.size()) + 3;
        MasterDark = filled(w, 4, 0);
        DarkLoaded = -1;
        VBArray<float> plane = filled(w, 4, 0);
        for (size_t i = 0; i < c.ratios.size(); ++i) {
            HotPixelTable.push_back({float(2 + 3 * i), 1, 1});
            plane(int(2 + 3 * i), 1) = c.ratios[i];
        }
        HotPixelCount = int32_t(HotPixelTable.size());
        HotPixelTableCurrent = -1;
        BiasMode = bmConstant;
        EXPECT_EQ(DarkMatchImage(plane), c.k);
    }
}

// Two hot pixels on an image of 20, in (2, 1) of amplitude 10 and (8, 1) of
// amplitude 20, whose ratios are 6.1 and 9 on the clean image. The blank
// twin's values that are not finite are left out of a level; a hot pixel
// with no finite neighbour, or blank itself, gives no ratio.
TEST_F(DarkMatch, ValuesThatAreNotFiniteAreLeftOutOfTheImagesLevels) {
    struct Pixel {
        int x, y;
        float v;
    };
    struct Case {
        std::string name;
        std::vector<Pixel> blanks;
        float cleanK, blankK;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        // (90 - (20 + 20 + 56) / 3) / 10; the clean (90 - 116 / 4) / 10
        {"a blank neighbour", {{3, 1, nan}}, 6.1f, 5.8f},
        {"an infinite neighbour", {{3, 1, INFINITY}}, 6.1f, 5.8f},
        {"no finite neighbour: the other ratio alone",
         {{3, 1, nan}, {3, 2, nan}, {1, 1, -INFINITY}, {1, 2, nan}},
         6.1f,
         9.0f},
        {"a blank hot pixel: the other ratio alone", {{2, 1, nan}}, 6.1f, 9.0f},
        {"no ratio left", {{2, 1, nan}, {8, 1, nan}}, 6.1f, 0.0001f},
    };
    for (const Case& c : cases) {
        for (bool blank : {false, true}) {
            SCOPED_TRACE(c.name + (blank ? " (blank)" : " (clean)"));
            InitializeMasterStore();
            MasterDark = filled(12, 4, 2);
            DarkLoaded = -1;
            HotPixelTable = {{2, 1, 10}, {8, 1, 20}};
            HotPixelCount = 2;
            HotPixelTableCurrent = -1;
            BiasMode = bmConstant;
            BiasConstant = 0;
            VBArray<float> plane = filled(12, 4, 20);
            plane(2, 1) = 90;
            plane(1, 2) = 56;
            plane(8, 1) = 200;
            if (blank)
                for (const Pixel& b : c.blanks) plane(b.x, b.y) = b.v;
            const VBArray<float> light = plane;
            const float k = DarkMatchImage(plane);
            EXPECT_EQ(k, blank ? c.blankK : c.cleanK);
            EXPECT_TRUE(ui.calls.empty());
            // light - k x dark at every pixel (bias 0); a blank stays blank
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 12; ++x) {
                    const float want = float(double(light(x, y)) - double(k) * 2.0);
                    if (std::isnan(want)) EXPECT_TRUE(std::isnan(plane(x, y))) << x << ", " << y;
                    else EXPECT_EQ(plane(x, y), want) << x << ", " << y;
                }
        }
    }
}

TEST_F(DarkMatch, BiasAndScaledDarkAreSubtracted) {
    VBArray<float> dark = filled(30, 30, 100);
    dark(15, 15) = 140;  // amplitude 40
    storeDarkAndBuild(dark);
    BiasMode = bmFrame;
    MasterBias = filled(30, 30, 20);
    BiasLoaded = -1;
    VBArray<float> plane = filled(30, 30, 120);
    plane(15, 15) = 220;  // ratio (220 - 120) / 40
    EXPECT_EQ(DarkMatchImage(plane), 2.5f);
    // 120 - 20 - 2.5 x (100 - 20) and 220 - 20 - 2.5 x (140 - 20)
    EXPECT_EQ(plane(0, 0), -100.0f);
    EXPECT_EQ(plane(15, 15), -100.0f);
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(DarkMatch, AColourDarkStoredAfterAGreyTableIsNotMatchedWithIt) {
    VBArray<float> dark = filled(30, 30, 100);
    dark(15, 15) = 140;
    storeDarkAndBuild(dark);
    ASSERT_EQ(HotPixelTableCurrent, -1);

    // The builders store a colour dark without building a table.
    ClearMasterDark();
    MasterDark = dark;
    MasterDarkGreen = dark;
    MasterDarkBlue = dark;
    DarkImageType = itColor;
    SetDarkLoaded(QString());
    BiasMode = bmConstant;
    VBArray<float> plane = filled(30, 30, 120);
    plane(15, 15) = 220;
    EXPECT_EQ(DarkMatchImage(plane), 0.0001f);
}

TEST_F(DarkMatch, AnErrorBeforeTheFactorLeavesThePlane) {
    VBArray<float> dark = filled(30, 30, 100);
    dark(15, 15) = 140;
    storeDarkAndBuild(dark);
    BiasMode = bmConstant;
    BiasConstant = 10;
    VBArray<float> plane = filled(30, 30, 120);
    // The hot pixel's four neighbours sum to 4e9, past the 32-bit range.
    plane(16, 15) = plane(16, 16) = plane(14, 15) = plane(14, 16) = 1e9f;
    const VBArray<float> before = plane;
    EXPECT_EQ(DarkMatchImage(plane), 0.0f);
    ASSERT_EQ(ui.messages().size(), size_t(1));
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("KOR for Windows: DarkMatchImage"));
    EXPECT_EQ(ui.messages()[0].text, QStringLiteral("Error number 6 occurred.Overflow"));
    EXPECT_EQ(plane.vec(), before.vec());
}

TEST_F(DarkMatch, SizeRefusals) {
    MasterDark = filled(30, 30, 100);
    MasterBias = filled(30, 20, 10);
    struct Case {
        int w, h;
        int16_t biasMode;
        const char* text;
    };
    for (Case c : {Case{30, 31, bmConstant, "Cannot subtract Darkframe from an Image of a different size!"},
                   Case{30, 30, bmFrame, "Cannot subtract Biasframe from an Image of a different size!"}}) {
        SCOPED_TRACE(c.text);
        ui.calls.clear();
        BiasMode = c.biasMode;
        VBArray<float> plane = filled(c.w, c.h, 7);
        EXPECT_EQ(DarkMatchImage(plane), 1.0f);
        ASSERT_EQ(ui.messages().size(), size_t(1));
        EXPECT_EQ(ui.messages()[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(ui.messages()[0].title, QStringLiteral("KOR for Windows"));
        for (float v : plane.vec()) ASSERT_EQ(v, 7.0f);
    }
}

}  // namespace
