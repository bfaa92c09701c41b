// Colour planes of a document and the ColorOps routines under them:
// conversions, pseudocolour, roll-off and the members' messages; the
// measurements and helpers that read the plane.
#include <algorithm>
#include <cmath>
#include <random>

#include "docfixture.h"
#include "document/colorplaneops.h"
#include "document/convolutions.h"
#include "base/procerror.h"

namespace {

// Works through the colour planes of a document: combining RGB into luminance, hue and saturation
// and back, pseudocolour, roll-off, saturation adjustments, the error messages of failing members,
// and helpers for line profiles, polar coordinates and the state report. colourOf builds a colour
// document from three RGB planes with zero sky and unit scale. Expected values are worked by hand
// from the colour model. The window tests at the end compare the smoothing and median members with
// the same operations done directly on the planes, and check that no statistics window is loaded.
class ColourPlanes : public DocTest {
protected:
    // A colour document of w x h from three planes through the member.
    mdiDoc& colourOf(const VBArray<float>& r, const VBArray<float>& g, const VBArray<float>& b) {
        // The red plane's counts along its two dimensions give the document's width and height.
        mdiDoc& d = doc(create(itColor, int16_t(r.count(1)), int16_t(r.count(2))));
        // Copies are passed so the caller's const planes are never handed to the member.
        VBArray<float> rr = r, gg = g, bb = b;
        d.Color_CombineRGBImages_to_LumHueSat(rr, gg, bb, 0, 0, 0, 1, 1, 1);
        return d;
    }
    static VBArray<float> flat(int w, int h, float v) {
        return planeOf(w, h, [v](int, int) { return v; });
    }
};

// Hand-worked colour model: red wins a tie, then green; 0 where there is no saturation.
TEST_F(ColourPlanes, CombineFollowsTheColourModel) {
    // Each row is an RGB triple with its expected luminance, saturation and hue; for example
    // 255,0,255 gives hue 300, and grey 80 has saturation 0 and hue 0.
    const struct {
        float r, g, b, lum, sat, hue;
    } cases[] = {{255, 0, 0, 255, 1, 0},   {0, 255, 0, 255, 1, 120}, {0, 0, 255, 255, 1, 240},
                 {255, 0, 255, 255, 1, 300}, {80, 80, 80, 80, 0, 0},   {0, 0, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        mdiDoc& d = colourOf(flat(1, 1, c.r), flat(1, 1, c.g), flat(1, 1, c.b));
        EXPECT_FLOAT_EQ(d.GetFPDPixel(0, 0), c.lum);
        EXPECT_FLOAT_EQ(d.GetSatPixel(0, 0), c.sat);
        EXPECT_FLOAT_EQ(d.GetHuePixel(0, 0), c.hue) << c.r << "," << c.g << "," << c.b;
        // One-element planes receive the inverse conversion, which must return the original triple
        // exactly.
        VBArray<float> r(0, 0, 0, 0), g = r, b = r;
        d.Color_ConvertLumHueSat_to_RGBImages(r, g, b);
        EXPECT_FLOAT_EQ(r(0, 0), c.r);
        EXPECT_FLOAT_EQ(g(0, 0), c.g);
        EXPECT_FLOAT_EQ(b(0, 0), c.b);
    }
}

TEST_F(ColourPlanes, CombineSubtractsSkyAndScales) {
    mdiDoc& d = doc(create(itColor, 2, 1));
    VBArray<float> r = planeOf(2, 1, [](int x, int) { return x ? 20.0f : 5.0f; }), g = flat(2, 1, 0), b = g;
    // Sky values come first, then scales: red 5 minus 10 ends as 0, and red 20 gives (20 − 10) × 2
    // = 20.
    d.Color_CombineRGBImages_to_LumHueSat(r, g, b, 10, 0, 0, 2, 1, 1);
    EXPECT_FLOAT_EQ(d.GetFPDPixel(0, 0), 0);
    EXPECT_FLOAT_EQ(d.GetFPDPixel(1, 0), 20);
}

TEST_F(ColourPlanes, CombineOverPlanesOfTheSameShapeWritesEveryPixel) {
    // Over the planes of an earlier image of the same size the result is the
    // one a new document gets; channels of different shapes leave the
    // planes of the red channel's size cleared, with the message.
    const int w = 70, h = 30;
    const auto channel = [&](int k) {
        return planeOf(w, h, [k](int x, int y) { return float((x * 7 + y * 13 + k * 29) % 250); });
    };
    VBArray<float> r = channel(0), g = channel(1), b = channel(2);
    mdiDoc& fresh = colourOf(r, g, b);
    // Building from permuted channels first fills the planes with other values, so any pixel the
    // second combine skipped would differ from fresh.
    mdiDoc& reused = colourOf(b, r, g);
    reused.Color_CombineRGBImages_to_LumHueSat(r, g, b, 0, 0, 0, 1, 1, 1);
    const auto planes = [](mdiDoc& d) {
        VBArray<float> l, s, u;
        d.CopyFromFPDImage(l);
        d.CopyFromSatImage(s);
        d.CopyFromHueImage(u);
        return std::vector<std::vector<float>>{l.vec(), s.vec(), u.vec()};
    };
    EXPECT_EQ(planes(reused), planes(fresh));
    EXPECT_TRUE(boxes().empty());

    // The green plane is one column short, so the channel shapes disagree.
    VBArray<float> narrow(0, w - 2, 0, h - 1);
    reused.Color_CombineRGBImages_to_LumHueSat(r, narrow, b, 0, 0, 0, 1, 1, 1);
    ASSERT_EQ(boxes().size(), 1u);
    for (const std::vector<float>& p : planes(reused)) {
        EXPECT_EQ(p.size(), size_t(w) * h);
        EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](float v) { return v == 0; }));
    }
}

TEST_F(ColourPlanes, ConversionFailuresShowTheirMessages) {
    mdiDoc& d = doc(create(itColor, 3, 2));
    // The 2×2 planes against a 3×2 document give the wrong-number-of-elements message.
    VBArray<float> r(0, 1, 0, 1), g = r, b = r;  // not the document's size
    d.Color_ConvertLumHueSat_to_RGBImages(r, g, b);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "KOR for Windows|An error : Array has wrong number of elements occurred while R/G/B to "
                          "Lum/Hue/Sat.");
    // Byte planes of another size than the planes.
    d.ClearRGBArrays();
    d.Color_CombineRGBytes_to_LumHueSat();
    EXPECT_EQ(boxes().back(), "KOR for Windows|An error : Array has wrong number of dimensions occurred while "
                              "R/G/B to Lum/Hue/Sat.");
    VBArray<uint8_t> rr, gg, bb;
    d.CopyFromRGBArrays(rr, gg, bb);
    EXPECT_TRUE(rr.empty());
}

TEST_F(ColourPlanes, CombineBytesFromTheDocumentsOwnPlanes) {
    mdiDoc& d = doc(create(itColor, 2, 1));
    // Only red at (0,0) gives luminance 200; only green at (1,0) gives hue 120.
    VBArray<uint8_t> r(0, 1, 0, 0), g = r, b = r;
    r(0, 0) = 200;
    g(1, 0) = 100;
    d.CopyToRGBArrays(r, g, b);
    d.Color_CombineRGBytes_to_LumHueSat();
    EXPECT_FLOAT_EQ(d.GetFPDPixel(0, 0), 200);
    EXPECT_FLOAT_EQ(d.GetHuePixel(1, 0), 120);
}

TEST_F(ColourPlanes, PseudocolourStretchesValuesIntoHues) {
    mdiDoc& d = doc(create(itImageFrame, 3, 1));
    d.CopyToFPDImage(planeOf(3, 1, [](int x, int) { return x == 0 ? 50.0f : x == 1 ? -5.0f : 300.0f; }));
    // With range 0..100 mapped onto hues 0..240, the value 50 gives hue 120, −5 clamps to 0 and
    // 300 clamps to 240. Luminance becomes 255, saturation 0.75, and the type becomes colour.
    d.Color_GeneratePseudocolor(0, 100, 0.75f, 0, 240);
    EXPECT_EQ(d.ImageType, itColor);
    const float hues[] = {120, 0, 240};
    for (int16_t x = 0; x < 3; ++x) {
        EXPECT_FLOAT_EQ(d.GetHuePixel(x, 0), hues[x]);
        EXPECT_FLOAT_EQ(d.GetFPDPixel(x, 0), 255);
        EXPECT_FLOAT_EQ(d.GetSatPixel(x, 0), 0.75f);
    }
}

TEST_F(ColourPlanes, RolloffTakesItsValuesByName) {
    mdiDoc& d = doc(create(itColor, 4, 1));
    d.CopyToFPDImage(planeOf(4, 1, [](int x, int) { return float(x == 0 ? 5 : x == 1 ? 245 : x == 2 ? 100 : 220); }));
    d.CopyToSatImage(flat(4, 1, 0.8f));
    // 5 is below the low cut and 245 above the high cut, so both lose all saturation; 100 lies
    // between the rolls and is unchanged. 220 lies between the high roll and high cut, so it keeps
    // 0.8 × sqrt((240 − 220) / (240 − 200)).
    d.Color_ColorRolloff(10, 50, 240, 200);  // low cut, low roll, high cut, high roll
    EXPECT_FLOAT_EQ(d.GetSatPixel(0, 0), 0);
    EXPECT_FLOAT_EQ(d.GetSatPixel(1, 0), 0);
    EXPECT_FLOAT_EQ(d.GetSatPixel(2, 0), 0.8f);
    EXPECT_NEAR(d.GetSatPixel(3, 0), 0.8 * std::sqrt(20.0 / 40.0), 1e-5);
}

TEST_F(ColourPlanes, AdjustmentsChangeOnlyTheirPlanes) {
    mdiDoc& d = doc(create(itColor, 2, 1, 100));
    d.CopyToHueImage(flat(2, 1, 350));
    d.CopyToSatImage(flat(2, 1, 0.5f));
    // Luminance is set to 128, hue 350 + 20 wraps to 10, and saturation 0.5 is halved to 0.25.
    d.Color_ShowChrominanceOnly(128);
    d.Color_RotateHue(20);
    d.Color_ColorSaturation(0.5f);
    EXPECT_FLOAT_EQ(d.GetFPDPixel(1, 0), 128);
    EXPECT_FLOAT_EQ(d.GetHuePixel(1, 0), 10);
    EXPECT_FLOAT_EQ(d.GetSatPixel(1, 0), 0.25f);
    // Unit factors send hue and saturation through another representation and back, so only
    // rounding differences remain, hence the tolerances.
    d.Color_ColorUVBalance(1, 1);
    EXPECT_NEAR(d.GetHuePixel(1, 0), 10, 1e-3);
    EXPECT_NEAR(d.GetSatPixel(1, 0), 0.25, 1e-6);
    // Shaper with both exponents 0: unchanged between the levels, 0 at them.
    d.CopyToFPDImage(planeOf(2, 1, [](int x, int) { return x ? 50.0f : 10.0f; }));
    // Pixel 10 sits at the low level and drops to 0; pixel 50 lies between the levels and keeps
    // 0.25.
    d.Color_ColorSaturationShaper(10, 90, 0, 0);
    EXPECT_FLOAT_EQ(d.GetSatPixel(0, 0), 0);
    EXPECT_FLOAT_EQ(d.GetSatPixel(1, 0), 0.25f);
    // Both exponents 1 halfway: cos(pi/4) x (1 - sin(pi/4)) = 0.20710678.
    d.Color_ColorSaturationShaper(10, 90, 1, 1);
    EXPECT_NEAR(d.GetSatPixel(1, 0), 0.25 * 0.20710678, 1e-7);
    // Luminance 50 is clipped to the upper limit 30.
    d.Luminance_Clip(20, 30);
    EXPECT_FLOAT_EQ(d.GetFPDPixel(1, 0), 30);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(ColourPlanes, ClipAndBalanceFailuresShowTheirMessages) {
    mdiDoc& d = doc(create(itImageFrame, 3, 3));  // 2 x 2 placeholders for hue and saturation
    // The 3×3 luminance against the 2×2 placeholders gives the wrong-number-of-elements message.
    d.Color_ColorRGBBalance(1, 1, 1);
    EXPECT_EQ(boxes().back(), "KOR for Windows|An error : Array has wrong number of elements occurred in "
                              "fpColorRGBBalance.");
    // Whatever the status, the clip says only "Unspecified error".
    d.CopyToFPDImage(VBArray<float>());
    // The luminance plane was emptied just before, so the clip fails.
    d.Luminance_Clip(0, 1);
    EXPECT_EQ(boxes().back(), "KOR for Windows|An error : Unspecified error occurred in fpClip.");
}

TEST_F(ColourPlanes, PixelToRGBByTheHexcone) {
    float r = -1, g = -1, b = -1;
    // Hue 360 acts like 0 and gives pure red at value 200. Saturation 0 gives grey, and a negative
    // value gives black.
    ColorOps::ConvertPixelToRGB(360, 1, 200, r, g, b);
    EXPECT_EQ((std::vector<float>{r, g, b}), (std::vector<float>{200, 0, 0}));
    ColorOps::ConvertPixelToRGB(90, 0, 70, r, g, b);
    EXPECT_EQ((std::vector<float>{r, g, b}), (std::vector<float>{70, 70, 70}));
    ColorOps::ConvertPixelToRGB(90, 0, -5, r, g, b);
    EXPECT_EQ((std::vector<float>{r, g, b}), (std::vector<float>{0, 0, 0}));
    ColorOps::ConvertPixelToRGB(180, 0.5f, 100, r, g, b);  // i = 3: p, q, V
    // At hue 180 with saturation 0.5, p = 100 × (1 − 0.5) = 50 and q = 100, since the fraction
    // within the sector is 0.
    EXPECT_EQ((std::vector<float>{r, g, b}), (std::vector<float>{50, 100, 100}));
    for (float hue : {-10.0f, 400.0f}) {
        r = g = b = 7;
        ColorOps::ConvertPixelToRGB(hue, 1, 100, r, g, b);
        // Hues outside 0..360 leave the outputs exactly as they were.
        EXPECT_EQ((std::vector<float>{r, g, b}), (std::vector<float>{7, 7, 7})) << hue;
    }
}

TEST_F(ColourPlanes, NotAvailableMembersSaySo) {
    mdiDoc& d = doc(create(itColor, 2, 2));
    VBArray<float> a(0, 1, 0, 1);
    const std::vector<std::function<void()>> calls = {
        [&] { d.Color_ConvertRGBImages_to_LumHueSat(a, a, a, 0, 0, 0, 1, 1, 1); },
    };
    for (const auto& call : calls) {
        try {
            call();
            // Reaching this line means the member returned instead of throwing.
            ADD_FAILURE() << "no error";
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), 5);
            EXPECT_NE(e.description().find("not available"), std::string::npos);
        }
    }
}

TEST_F(ColourPlanes, LineProfileSamplesAlongTheLongerAxis) {
    mdiDoc& d = doc(create(itImageFrame, 30, 30));
    d.CopyToFPDImage(planeOf(30, 30, [](int x, int y) { return float(x + 100 * y); }));
    VBArray<float> p;
    // The x span of 10 exceeds the y span of 5, so 11 samples are indexed by x from 10 to 20. At x
    // = 12, y = 20 + 5 × 2 / 10 = 21.
    EXPECT_TRUE(d.LineProfile(10, 20, 20, 25, true, p));
    EXPECT_EQ(p.lbound(), 10);
    EXPECT_EQ(p.ubound(), 20);
    EXPECT_FLOAT_EQ(p(12), 12 + 2100);  // y = 21
    EXPECT_FLOAT_EQ(p(11), 11 + 2000);  // 20.5 goes to the even 20
    // A vertical line is indexed by y from 0 to 9.
    EXPECT_TRUE(d.LineProfile(5, 0, 5, 9, false, p));
    EXPECT_EQ(p.lbound(), 0);
    EXPECT_EQ(p.ubound(), 9);
    EXPECT_FLOAT_EQ(p(7), 5 + 700);
    // Start = end: false, the one element holding the pixel there.
    EXPECT_FALSE(d.LineProfile(10.4f, 3, 10.2f, 8, true, p));
    EXPECT_EQ(p.ubound(), 10);
    EXPECT_FLOAT_EQ(p(10), 10 + 300);
    // An end at x = 35 lies outside the 30-wide image, and an end left of the start also fails.
    EXPECT_FALSE(d.LineProfile(20, 5, 35, 5, true, p));
    EXPECT_FALSE(d.LineProfile(20, 5, 10, 5, true, p));
}

TEST_F(ColourPlanes, PolarHelpers) {
    const struct {
        float x, y, rho, theta;
    } cases[] = {{1, 1, 1.41421f, 45.0f}, {-1, 0, 1, 180}, {0, -2, 2, 270}, {1, -1, 1.41421f, 315}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        float rho = 0, theta = 0;
        // The angle comes back in degrees from 0 to 360, so (1, −1) gives 315, and the origin
        // gives 0 and 0.
        mdiDoc::Rect2Polar(c.x, c.y, rho, theta);
        EXPECT_NEAR(rho, c.rho, 1e-5);
        EXPECT_NEAR(theta, c.theta, 1e-4) << c.x << "," << c.y;
    }
    float theta = 90, x = 1, y = 1;
    mdiDoc::Polar2Rect(2, theta, x, y);
    // The angle is converted in place to radians: 90 × 0.0174532 = 1.570788.
    EXPECT_FLOAT_EQ(theta, 1.570788f);
    EXPECT_NEAR(x, 0, 1e-4);  // the factor 0.0174532 is not pi / 180
    EXPECT_NEAR(y, 2, 1e-5);
}

TEST_F(ColourPlanes, TattletaleShowsTheDisplayState) {
    // Three creations make slot 3 exist; the report's lines are separated by CR LF.
    for (int i = 0; i < 3; ++i) create();
    mdiDoc& d = doc(3);
    d.DisplayMode = dmAutoScale;
    d.SetCaption("[3] test");
    d.Tattletale("here");
    ASSERT_EQ(ui.messages().size(), 1u);
    const QString t = ui.messages()[0].text;
    EXPECT_EQ(ui.messages()[0].title, "Doc(3).Tattletale");
    EXPECT_TRUE(t.startsWith("Called by: here\r\nImage: [3] test\r\nImageType: itImageFrame = 1\r\n"
                             "DisplayMode: dmAutoScale\r\n"));
    EXPECT_TRUE(t.contains("Negative: False\r\n\r\nLeft: "));
    EXPECT_TRUE(t.endsWith("PreviouslyDisplayed: False\r\n"));
}

}  // namespace

#include "base/mdistat.h"
#include "windowfixture.h"

// Saturation is a single spike at the centre on zero hue. At 0.2 it must stay bit for bit
// unchanged, while at 0.3 it spreads to the neighbour. Luminance stays 100 throughout, and no
// statistics window is loaded.
TEST_F(WindowTest, ColourSmoothingBlursTheChrominanceAbove02) {
    mdiDoc& d = doc(create(itColor, 9, 9, 100));
    const VBArray<float> sat = planeOf(9, 9, [](int x, int y) { return x == 4 && y == 4 ? 1.0f : 0.0f; });
    d.CopyToSatImage(sat);
    d.CopyToHueImage(planeOf(9, 9, [](int, int) { return 0.0f; }));
    VBArray<float> out;
    d.Color_ColorSmoothing(0.2f);
    d.CopyFromSatImage(out);
    EXPECT_EQ(out.vec(), sat.vec());
    EXPECT_FALSE(mdiStat::loaded());
    d.Color_ColorSmoothing(0.3f);
    d.CopyFromSatImage(out);
    EXPECT_LT(out(4, 4), 1.0f);
    EXPECT_GT(out(5, 4), 0.0f);
    EXPECT_FLOAT_EQ(d.GetFPDPixel(5, 4), 100);
    EXPECT_FALSE(mdiStat::loaded());
}

TEST_F(WindowTest, ColourMedianRanksTheUAndVPlanes) {
    mdiDoc& d = doc(create(itColor, 12, 10, 100));
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> hue(0, 360), sat(0, 1);
    const VBArray<float> h = planeOf(12, 10, [&](int, int) { return hue(gen); });
    const VBArray<float> s = planeOf(12, 10, [&](int, int) { return sat(gen); });
    d.CopyToHueImage(h);
    d.CopyToSatImage(s);
    // The expected result is built by converting hue and saturation to U and V, applying the same
    // rank filter to each plane, and converting back. The member must match this bit for bit.
    VBArray<float> u = h, v = s;
    ColorOps::ConvertArraysHStoUV(u, v);
    Convolutions::RankFilter(u, 1, 0.5f);
    Convolutions::RankFilter(v, 1, 0.5f);
    ColorOps::ConvertArraysUVtoHS(u, v);

    d.Color_ColorMedian(1);
    VBArray<float> outH, outS;
    d.CopyFromHueImage(outH);
    d.CopyFromSatImage(outS);
    EXPECT_EQ(outH.vec(), u.vec());
    EXPECT_EQ(outS.vec(), v.vec());
    // Saturation must actually change, so an unchanged plane cannot pass.
    EXPECT_NE(outS.vec(), s.vec());
    EXPECT_FLOAT_EQ(d.GetFPDPixel(5, 4), 100);
    EXPECT_FALSE(mdiStat::loaded());
}
