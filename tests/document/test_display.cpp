// The display road without a window: statistics, levels by display mode,
// the 8-bit view and colour planes, and the histogram views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "docfixture.h"

namespace {

class Display : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        KOR::MonitorGamma = 1;  // linear unless a test says otherwise
    }
    void TearDown() override {
        KOR::MonitorGamma = 1.8f;
        DocTest::TearDown();
    }
    // A grey document holding plane p.
    mdiDoc& grey(const VBArray<float>& p) {
        mdiDoc& d = doc(create(itImageFrame, int16_t(p.count(1)), int16_t(p.count(2))));
        d.CopyToFPDImage(p);
        return d;
    }
    static VBArray<uint8_t> view(mdiDoc& d) {
        VBArray<uint8_t> v;
        d.CopyFromViewArray(v);
        return v;
    }
    // 0, 1, ..., 11 over 4 x 3.
    static VBArray<float> ramp() { return planeOf(4, 3, [](int x, int y) { return float(y * 4 + x); }); }
};

TEST_F(Display, FlatImageIsWidenedByAThousandthOfItsMean) {
    struct Case {
        float v, black, white;
    };
    const Case cases[] = {
        {5, 4.995f, 5.005f},
        {0, -0.000001f, 0.000001f},
        {-5, -5.000001f, -4.999999f},  // a negative mean gives 0.000001
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        mdiDoc& d = grey(planeOf(4, 3, [&](int, int) { return c.v; }));
        d.DisplayImage(true, false, false, 0, 0);
        EXPECT_EQ(d.MinFPD, c.v);
        EXPECT_EQ(d.MaxFPD, c.v);
        EXPECT_FLOAT_EQ(d.Black, c.black);
        EXPECT_FLOAT_EQ(d.White, c.white);
        EXPECT_EQ(view(d)(2, 1), 127);  // halfway, truncated
        VBArray<float> h(0, 255);
        d.ImageStatistics_ViewHistogram(h, d.Black, d.White);
        EXPECT_EQ(h(127), 12);  // every count in the middle element
        EXPECT_TRUE(ui.messages().empty());
    }
}

TEST_F(Display, CoercedLevelsAreOrderedAndShownOnThePanel) {
    mdiDoc& d = grey(ramp());
    d.DisplayImage(true, false, true, 500, 100);
    EXPECT_EQ(d.Black, 100);
    EXPECT_EQ(d.White, 500);
    EXPECT_EQ(panel.UserBlack, 100);
    EXPECT_EQ(panel.UserWhite, 500);
}

// Equal levels far above the mean are widened by a thousandth of their
// value, so the mapping has a range and no error box appears.
TEST_F(Display, EqualLevelsBeyondTheFloatSpacingAreWidened) {
    mdiDoc& d = grey(ramp());
    d.DisplayImage(true, false, true, 1e9f, 1e9f);
    EXPECT_EQ(d.Black, 1e9f - 1e6f);
    EXPECT_EQ(d.White, 1e9f + 1e6f);
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(view(d)(11 % 4, 11 / 4), 0);
}

TEST_F(Display, GammaAndNegativeBendTheView) {
    struct Case {
        float monitor;
        double gamma;
        bool negative;
        uint8_t at0, at25, at50, at100;
    };
    const Case cases[] = {
        {1, 1, false, 0, 63, 127, 255},     // exponent 1: the linear mapping
        {1, 0, false, 0, 63, 127, 255},     // gamma 0 counts as 1
        {1.8f, 1, false, 0, 118, 173, 255},  // exponent 1 / 1.8
        {2, 1, false, 0, 127, 180, 255},    // exponent 0.5
        {1, 2, false, 0, 127, 180, 255},
        {1, 1, true, 255, 192, 128, 0},     // black shows 255, white 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.monitor << " " << c.gamma << " " << c.negative);
        KOR::MonitorGamma = c.monitor;
        panel.CurrentGamma = float(c.gamma);
        panel.CurrentNegative = c.negative;
        const float values[] = {0, 25, 50, 100};
        mdiDoc& d = grey(planeOf(4, 1, [&](int x, int) { return values[x]; }));
        d.DisplayImage(true, false, true, 0, 100);
        EXPECT_EQ(d.Gamma, c.gamma == 0 ? 1.0 : c.gamma);
        const VBArray<uint8_t> v = view(d);
        EXPECT_EQ(v(0, 0), c.at0);
        EXPECT_EQ(v(1, 0), c.at25);
        EXPECT_EQ(v(2, 0), c.at50);
        EXPECT_EQ(v(3, 0), c.at100);
    }
}

TEST_F(Display, LevelsByDisplayMode) {
    panel.DefaultBlack = 10;
    panel.DefaultWhite = 20;
    panel.CurrentLoPoint = 0.25f;
    panel.CurrentHiPoint = 0.75f;
    struct Case {
        int32_t mode;
        float black, white;
    };
    const Case cases[] = {
        {dmAutoScale, 2, 9},  // a quarter of the pixels at or below 2, a quarter at or above 9
        {dmAutoMinMax, 0, 11},
        {dmBlackWhite, 10, 20},
        {dmUserBlackWhite, 30, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        panel.DefaultDisplayMode = c.mode;
        panel.UserBlack = 30;  // each display leaves its levels here
        panel.UserWhite = 40;
        mdiDoc& d = grey(ramp());
        d.DisplayImage(true, false, false, 0, 0);
        EXPECT_NEAR(d.Black, c.black, 1e-3);
        EXPECT_NEAR(d.White, c.white, 1e-3);
    }
}

TEST_F(Display, LaterDisplaysKeepTheLevelsUnlessThePixelsChanged) {
    panel.DefaultDisplayMode = dmAutoScale;
    mdiDoc& d = grey(ramp());
    d.DisplayImage(true, false, false, 0, 0);
    EXPECT_TRUE(d.PreviouslyDisplayed);
    const float black = d.Black, white = d.White;
    d.PutPixelValue(0, 0, -100);
    d.PutPixelValue(3, 2, 1000);
    d.DisplayImage(false, false, false, 0, 0);  // a redraw: zoom, gamma or negative changed
    EXPECT_EQ(d.Black, black);
    EXPECT_EQ(d.White, white);
    EXPECT_EQ(d.MaxFPD, 11);
    d.DisplayImage(true, false, false, 0, 0);
    EXPECT_EQ(d.MinFPD, -100);
    EXPECT_EQ(d.MaxFPD, 1000);
    EXPECT_EQ(d.Black, -100);
    EXPECT_EQ(d.White, 1000);
}

// The panel mirrors the current document: displaying another one neither
// takes the panel's values nor shows its own on the panel.
TEST_F(Display, AnotherDocumentTakesNothingFromThePanel) {
    mdiDoc& other = grey(ramp());
    other.DisplayMode = dmUserBlackWhite;
    mdiDoc& current = grey(ramp());
    ASSERT_EQ(DocManagement::CurrentDoc, current.Tag);
    panel.CurrentZoom = 3;
    panel.CurrentGamma = 2;
    panel.UserBlack = 30;
    panel.UserWhite = 40;
    other.DisplayImage(true, false, false, 0, 0);
    EXPECT_EQ(other.Zoom, 1);
    EXPECT_EQ(other.Gamma, 1);
    EXPECT_EQ(other.DisplayMode, dmUserBlackWhite);
    EXPECT_EQ(current.Zoom, 1);
    EXPECT_EQ(other.Black, 0);  // from its statistics, not the panel's user levels
    EXPECT_EQ(other.White, 11);
    EXPECT_EQ(panel.UserBlack, 30);
    EXPECT_EQ(panel.UserWhite, 40);
}

TEST_F(Display, ViewHistogramBinsBetweenTwoLevels) {
    mdiDoc& d = grey(ramp());
    d.DisplayImage(true, false, false, 0, 0);
    VBArray<float> h(0, 255);
    d.ImageStatistics_ViewHistogram(h, d.MinFPD, d.MaxFPD);  // the whole big histogram
    float total = 0;
    for (float c : h.vec()) total += c;
    EXPECT_EQ(total, 12);
    EXPECT_EQ(h(0), 1);
    EXPECT_EQ(h(255), 1);
    d.ImageStatistics_ViewHistogram(h, 0, 0);  // widened to two bins: only the 0 bin is kept
    total = 0;
    for (float c : h.vec()) total += c;
    EXPECT_EQ(total, 1);
    EXPECT_EQ(h(128), 1);
    for (float far : {1e30f, -2e30f}) {  // levels far outside on either side drop everything
        d.ImageStatistics_ViewHistogram(h, far, far + 1e30f);
        for (float c : h.vec()) EXPECT_EQ(c, 0);
    }

    VBArray<float> lil(0, 10);
    d.ImageStatistics_LilHisto(lil);
    total = 0;
    for (float c : lil.vec()) total += c;
    EXPECT_EQ(total, 12);
    EXPECT_EQ(lil(0), 1);
    EXPECT_EQ(lil(10), 1);
}

TEST_F(Display, ColourMappingBendsTheLuminanceOnly) {
    struct Case {
        float monitor;
        bool negative;
        uint8_t red0, green1, view;
    };
    const Case cases[] = {
        {1, false, 255, 127, 0},
        {1.8f, false, 255, 173, 0},  // 0.5 ^ (1 / 1.8) of the luminance
        {1, true, 0, 128, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.monitor << " " << c.negative);
        KOR::MonitorGamma = c.monitor;
        panel.CurrentNegative = c.negative;
        mdiDoc& d = doc(create(itColor, 2, 1));
        d.CopyToFPDImage(planeOf(2, 1, [](int x, int) { return x == 0 ? 100.0f : 50.0f; }));
        d.CopyToSatImage(planeOf(2, 1, [](int, int) { return 1.0f; }));
        d.CopyToHueImage(planeOf(2, 1, [](int x, int) { return x == 0 ? 0.0f : 120.0f; }));
        d.DisplayImage(true, false, true, 0, 100);
        VBArray<uint8_t> r, g, b;
        d.CopyFromRGBArrays(r, g, b);
        EXPECT_EQ(r(0, 0), c.red0);
        EXPECT_EQ(g(0, 0), c.negative ? 255 : 0);
        EXPECT_EQ(g(1, 0), c.green1);
        EXPECT_EQ(r(1, 0), c.negative ? 255 : 0);
        EXPECT_EQ(view(d)(1, 0), c.view);
    }
}

// The redraw maps a colour image band by band on the cores; each byte must be
// the one the whole-plane mapping gives, over hues outside every sector, NaN,
// infinities and levels that clip, with the bands' last one short.
TEST_F(Display, ColourRedrawInBandsMatchesTheWholePlaneMapping) {
    const int w = 700, h = 301;
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1 << 24);
    };
    const float specials[] = {std::nanf(""), INFINITY, -INFINITY, -0.0f, 1e-40f, -60.0f, 361.0f, 360.0f};
    auto pick = [&](float lo, float hi) {
        const float u = next();
        return u < 0.02f ? specials[size_t(next() * 8) % 8] : lo + (hi - lo) * next();
    };
    const VBArray<float> lum = planeOf(w, h, [&](int, int) { return pick(-20, 1200); });
    const VBArray<float> sat = planeOf(w, h, [&](int, int) { return pick(-0.2f, 1.2f); });
    const VBArray<float> hue = planeOf(w, h, [&](int, int) { return pick(-90, 400); });
    struct Case { float monitor; bool negative; float black, white; };
    const Case cases[] = {{1, false, 0, 1000}, {1.8f, false, 100, 900}, {1, true, -5, 300}, {2.2f, true, 0, 1000}};
    mdiDoc& d = doc(create(itColor, int16_t(w), int16_t(h)));
    d.CopyToFPDImage(lum);
    d.CopyToSatImage(sat);
    d.CopyToHueImage(hue);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.monitor << " " << c.negative << " " << c.black);
        KOR::MonitorGamma = c.monitor;
        panel.CurrentNegative = c.negative;
        d.DisplayImage(true, false, true, c.black, c.white);  // the second and later redraws reuse the planes
        VBArray<uint8_t> r, g, b;
        d.CopyFromRGBArrays(r, g, b);
        EXPECT_TRUE(std::all_of(view(d).vec().begin(), view(d).vec().end(),
                                [&](uint8_t v) { return v == (c.negative ? 255 : 0); }));
        d.MapColorToView();  // the whole-plane road, never inverted
        VBArray<uint8_t> r0, g0, b0;
        d.CopyFromRGBArrays(r0, g0, b0);
        size_t differ = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t k = c.negative ? 255 : 0;
                differ += (r(x, y) ^ k) != r0(x, y) || (g(x, y) ^ k) != g0(x, y) || (b(x, y) ^ k) != b0(x, y);
            }
        EXPECT_EQ(differ, 0u);
        // Not a blank image: the mapping reached every band.
        EXPECT_GT(std::count(r0.vec().begin(), r0.vec().end(), uint8_t(255)), 1000);
        EXPECT_GT(std::count_if(g0.vec().begin(), g0.vec().end(), [](uint8_t v) { return v > 0 && v < 255; }), 10000);
    }
}

}  // namespace
